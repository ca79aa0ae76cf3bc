#pragma once
// Both scores of the pairs of a tile, offered to the tile's front,
// with the logistic fit left out for every pair that a member of that front
// certainly dominates whatever the fit would return.

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "search/nondominated_front.h"
#include "search/pair_space.h"
#include "search/share_tiles.h"
#include "stats/aic_bound.h"
#include "stats/aic_finite_lanes.h"
#include "stats/aic_score.h"
#include "stats/class_planes.h"
#include "stats/contingency_table.h"
#include "stats/joint_counts.h"
#include "stats/k2_score.h"

// What a scan did, for reports: pairs scored, logistic fits run, fits left
// out because the pair was certainly dominated.
struct ScanCounts {
    int64_t pairs_scored = 0;
    int64_t exact_fits = 0;
    int64_t fits_skipped = 0;
};

inline void add_scan_counts(ScanCounts& total, const ScanCounts& part) {
    total.pairs_scored += part.pairs_scored;
    total.exact_fits += part.exact_fits;
    total.fits_skipped += part.fits_skipped;
}

// Pairs waiting for a question of the certificate to be answered for
// several at once: where the saturated bound is above their threshold,
// whether the fit can meet a NaN; elsewhere whether the first pass bounds
// the AIC above the threshold each was queued with.
struct CertificateQueue {
    int waiting = 0;
    Combination pairs[AIC_FINITE_BATCH];
    int64_t indices[AIC_FINITE_BATCH];
    double k2[AIC_FINITE_BATCH];
    uint32_t counts[AIC_FINITE_BATCH][AIC_JOINT_CODES];
    double thresholds[AIC_FINITE_BATCH];
    bool answers[AIC_FINITE_BATCH];
};

// What a worker keeps from tile to tile.
struct BlockWorkspace {
    std::vector<Combination> pairs;   // pairs waiting for their fit
    std::vector<int64_t> indices;     // their combination indices
    std::vector<double> k2;           // their K2 scores
    std::vector<double> aic;
    std::vector<AicFitOutcome> endings;  // of their fits, when failed fits are kept off
    CertificateQueue finiteness;
    CertificateQueue bounds;
    FirstLocusCodes first_locus;  // of the pair counted last, in the scan's class planes
};

struct BlockScoring {
    const GenotypeData& data;
    const LogFactorialTable& log_factorials;
    const LocusMargins& margins;
    const ClassPlanes& class_planes;  // class_planes_if_room(data), which the counting reads unless empty
    const XLogXTable& x_log_x;  // covers sample_count
    AicMissing aic_missing;
    bool prune;
    // A pair whose fit failed (fit_failed, aic_score.h) enters the front
    // with a NaN AIC: it is never compared, so it neither stands against
    // another pair nor drops one, and it is taken off with the NaNs after
    // the scan. The thresholds of pruning read only the compared members.
    bool failed_fits_off = false;
};

// Scores the pairs of a tile's row segments (search/share_tiles.h),
// positions of `space` when it is given, combination indices otherwise,
// into `front`, leaving out the fits of pairs that a member of `known`
// (pairs scored before) or of `front` certainly dominates; the pairs a
// space's gap leaves out are stepped over unscored.
void score_tile(const BlockScoring& scoring, const PairSpace* space, const std::vector<TileSegment>& segments,
                BlockWorkspace& workspace, const NondominatedFront& known, NondominatedFront& front,
                ScanCounts& counts);
