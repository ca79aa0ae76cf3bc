#pragma once
// What the scan needs of a pair's counts before the certificate, taken in
// one pass over the integer cells: the K2 score, the 32 joint-code counts
// that the certificate reads, and the saturated bound of the AIC. Each is to
// the bit what its own function gives: k2_score of the table,
// joint_counts_from_table (then aic_complete_case_counts for `drop`) and
// aic_saturated_bound of those counts. The pass keeps the counts in
// registers from one to the next, where the separate functions take them as
// doubles and back and read the just-stored joint counts again, a load over
// narrower stores that the processor cannot forward.

#include <cstdint>

#include "data/genotype_data.h"
#include "stats/aic_bound.h"
#include "stats/aic_kernel.h"
#include "stats/aic_score.h"
#include "stats/contingency_table.h"
#include "stats/joint_counts.h"
#include "stats/k2_score.h"

struct PairCountScores {
    double k2 = 0.0;
    bool bounded = false;          // the k ln k table covers the counts
    double saturated_bound = 0.0;  // where bounded: aic_saturated_bound of the joint counts
};

// What the pass reads besides the pair's counts. The log-factorial table
// covers sample_count + 1, as k2_score needs.
struct PairCountTables {
    const GenotypeData& data;
    const LocusMargins& margins;
    const LogFactorialTable& log_factorials;
    const XLogXTable& x_log_x;
    AicMissing missing;
};

// The K2 score, the saturated bound and, into `joint`, the joint counts of
// `pair` from its cell counts; with `drop`, the joint counts and the bound
// are those of the samples called at both loci.
PairCountScores score_pair_counts(const PairCountTables& tables, Combination pair, const CellCounts& cells,
                                  uint32_t joint[AIC_JOINT_CODES]);
