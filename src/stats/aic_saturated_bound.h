#pragma once
// The saturated deviance bound of the AIC (aic_bound.h), in the pieces that
// its two callers share: the per-cell step and the closing formula, so that
// the bound from the joint counts (aic_bound.cpp) and the one taken in the
// same pass as K2 (pair_count_scores.cpp) make the same roundings in the same
// order. Why the margins hold is argued in aic_bound.cpp.

#include <algorithm>
#include <cstdint>

#include "stats/aic_cell_terms.h"

// The two sums over the cells, taken cell by cell in the cells' order.
struct SaturatedSums {
    double deviance = 0.0;  // Σ N ln N - n0 ln n0 - n1 ln n1
    double scale = 0.0;     // Σ N ln N
};

// One cell of n0 controls and n1 cases; `x_log_x` covers n0 + n1.
inline void add_saturated_cell(SaturatedSums& sums, const double* x_log_x, uint32_t n0, uint32_t n1) {
    const double whole = x_log_x[n0 + n1];
    sums.deviance += (whole - x_log_x[n0]) - x_log_x[n1];
    sums.scale += whole;
}

// The bound from the sums and the number of samples n (an exact integer).
inline double saturated_bound_of(const SaturatedSums& sums, double n) {
    using aic_cell_terms::U;
    const double low = 2.0 * (sums.deviance - 32.0 * U * sums.scale) - 2.01 * U * n;
    return (8.0 + std::max(0.0, low) * (1.0 - 4.0 * (n + 64.0) * U)) * (1.0 - 4.0 * U);
}
