#pragma once
// The scoring pass: both scores of every pair in a range of combination
// indices, on several threads, reduced on the fly to the nondominated front.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/genotype_data.h"
#include "search/block_scoring.h"
#include "search/nondominated_front.h"
#include "search/scan_record.h"
#include "search/scoring_range.h"
#include "stats/aic_score.h"
#include "stats/k2_score.h"

// Called, under a lock and in increasing order, whenever the number of pairs
// scored from the start of the range without a gap grows; `scored` counts
// them from `begin`.
using ScoredPrefixCallback = std::function<void(int64_t scored)>;

// How a scan runs, as opposed to what it scores.
struct ScanOptions {
    int threads = 1;                   // worker threads, at least 1
    ScoredPrefixCallback on_progress;  // may be empty
    AicMissing aic_missing = AicMissing::keep;  // how the AIC meets a missing call
    ScanRecord* record = nullptr;      // gets each completed tile, for a checkpoint; may be null
    // Pairs of the share scored so far by every process, gaps or not, for a
    // live count; called by a scan spread over processes, may be empty.
    ScoredPrefixCallback on_scored_anywhere = nullptr;
    // Leave out the logistic fit of every pair that an already scored pair
    // certainly dominates. The front is the same bits either way; off is for
    // tests and measurements.
    bool prune_fits = true;
    ScanCounts* counts = nullptr;      // when given, what the scan did is added to it
    // When given, the ranges are positions of this space (search/pair_space.h),
    // not combination indices; it must outlive the scan.
    const PairSpace* space = nullptr;
    // Keep every pair whose fit failed off the front (BlockScoring).
    bool failed_fits_off = false;
    // Count from a copy of the planes in class order where there is room
    // for it (stats/class_planes.h); off, or without room, from the data's
    // own planes. The front and the counts are the same either way.
    bool class_order_copy = true;
};

// Scores the pairs of `range` and returns the front of those pairs. The
// result does not depend on the number of threads, nor do the counts: the
// same fits are left out on every run. A failure on any thread
// (out of memory included) is thrown here once every thread has ended.
NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              ScoringRange range, const ScanOptions& options);

// The same for the pairs of `share`, ascending ranges taken in order (the
// gaps that a resumed scan has left, or one process's part of them):
// `on_progress` counts the share's pairs scored from its first without a
// gap, and each completed tile goes to `options.record` with its front.
NondominatedFront score_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                              const std::vector<ScoringRange>& share, const ScanOptions& options);

// Thread count for a setting of 0 (all hardware threads) or more.
int resolve_thread_count(int configured);
