#pragma once
// What the logistic-regression AIC of a pair can be, known from its joint-code
// counts alone, before the per-sample fit is run.
//
// The fit (aic_score.h) walks every sample in every pass, yet all samples of
// one cell (a pair of stored codes, the missing code included) share one η,
// one p, one w and one z in every pass, so the whole fit is a function of the
// 32 counts up to the roundings of the long per-sample sums. This file
// re-runs the fit on the 16 aggregated cells and keeps, pass by pass, a
// rigorous bound on how far the per-sample coefficients can be from the
// aggregated ones. When that bound certifies the number of passes and keeps
// every η far from overflow, the result is certain: the exact AIC is not NaN
// and is at least `lower`. The argument and its margins are in aic_bound.cpp.
//
// The bound reads nothing but the counts: a fit over fewer samples (for
// example one that leaves out every sample with a missing code) is bounded by
// passing the counts with the left-out cells set to 0.

#include <cstdint>
#include <vector>

#include "stats/aic_kernel.h"

struct AicBound {
    bool certified = false;  // false: nothing is known, fit exactly
    double lower = 0.0;      // certified: aic_score is not NaN and is >= lower
    int passes = 0;          // certified: the passes that the exact fit runs, 0 when not known
};

// k ln k for k = 0, ..., max_n (0 ln 0 taken as 0), for the saturated bound
// below; it must cover the largest count of a cell.
struct XLogXTable {
    std::vector<double> values;
};
XLogXTable make_x_log_x_table(int max_n);

// counts[(v1 * 4 + v2) * 2 + y] samples with stored values v1, v2 (aic_kernel.h)
// and class y. With a table, the bound is also at least the saturated
// deviance bound: whatever the probabilities of the fit, the deviance is at
// least -2 Σ_cells [n1 ln(n1/N) + n0 ln(n0/N)] (Gibbs' inequality).
AicBound aic_lower_bound(const uint32_t counts[AIC_JOINT_CODES], const XLogXTable* table = nullptr);

// True only when the exact AIC is certainly not NaN and certainly greater
// than `threshold`; the same decision as aic_lower_bound(counts, table).lower
// > threshold, with the parts that cannot change it left out: where the
// saturated bound exceeds the threshold, only a NaN is ruled out.
bool aic_certainly_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold,
                           const XLogXTable* table = nullptr);

// The two halves of that decision where the saturated bound decides, for a
// caller that batches the second: whether the saturated bound exceeds the
// threshold (false without a table that covers the counts), and whether the
// trajectory alone rules out a NaN, its first pass taken with the cheap
// bounded inverse or with the fit's own. aic_certainly_exceeds is true there
// exactly when either trajectory is.
bool aic_saturated_bound_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold,
                                 const XLogXTable* table);
// The saturated bound itself, for a table that covers the counts.
double aic_saturated_bound(const uint32_t counts[AIC_JOINT_CODES], const XLogXTable& table);
bool aic_trajectory_is_finite(const uint32_t counts[AIC_JOINT_CODES], bool exact_first_pass = false);
// Whether the first pass alone rules out a NaN, without a pass after it: near
// a balanced fit the Newton map contracts a ball that every later pass starts
// in (aic_contraction.h). aic_trajectory_is_finite is true wherever this is.
bool aic_first_pass_settles(const uint32_t counts[AIC_JOINT_CODES]);
// Whether the first pass alone shows the exact AIC to be no NaN and above
// `threshold`: where it settles the question of a NaN, the deviance of any
// coefficients is at least that of the maximum, which the first pass
// bounds from below. A cheaper, looser form of aic_deviance_bound_exceeds.
bool aic_first_pass_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold);
// The rest of the decision, where the saturated bound does not decide: the
// trajectory's passes and its deviance bound above the threshold.
bool aic_deviance_bound_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold);
