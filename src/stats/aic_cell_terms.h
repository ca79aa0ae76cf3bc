#pragma once
// The constants of the AIC certificate (aic_bound.cpp) that its one-table
// and its lockstep forms (aic_finite_lanes.cpp) and its contraction
// (aic_contraction.h) share: the unit roundoff, the η limit, the bounds of
// the argument's steps, and each cell's design row and norms.

#include "base/genotype_planes.h"
#include "stats/aic_kernel.h"

namespace aic_cell_terms {

inline constexpr double U = 0x1p-53;
inline constexpr double ETA_LIMIT = 700.0;
inline constexpr double DERIVATIVE_Z = 0.25;  // >= sup |η w'(η)| = 0.1599...

// The constants of steps 2 and 3, each with the bound it stands for (a few
// are a little above it, which leaves room for the roundings of the
// quantities they bound).
inline constexpr double MAX_X_NORM = 16.0;           // |x|1 = (1 + g1)(1 + g2) <= 16
inline constexpr double W_SLOPE_MAX = 0.1;           // >= sup |w'(η)| = 0.0962...
inline constexpr double Z_SLOPE_MAX = 0.16;          // >= sup |z'(η)| = sup |η w'(η)| = 0.1599...
inline constexpr double W_SLOPE_SLOPE_MAX = 0.125;   // >= sup |w''(η)| = sup |w (1 - 6w)| = 1/8
inline constexpr double LOG_W_SLOPE_SLOPE = 0.25;    // half the largest slope of 1 - 2σ, which is 1/2
inline constexpr double ETA_CHAIN = 8.0;             // η's chain is within 8u |x|1 ||θ|| of x·θ
// The η chain's error seen through w and z: 8 times 0.1 and 0.16, both
// exact in binary (a power of two times the nearest double).
inline constexpr double W_THROUGH_CHAIN = ETA_CHAIN * W_SLOPE_MAX;
inline constexpr double Z_THROUGH_CHAIN = ETA_CHAIN * Z_SLOPE_MAX;
// Magnitudes for the roundings of the sums: w <= 1/4 and |z| <= |η|/4 + 1
// (|wη| <= |η|/4, |y - p| <= 1), as computed with their own roundings.
inline constexpr double W_MAX = 0.26;
inline constexpr double Z_MAX_PER_ETA = 0.26;
inline constexpr double Z_MAX_AT_ZERO = 1.01;
// E's per-sample w and z against w(η) and z(η): 16u and 20u (|η| + 1).
inline constexpr double E_W_ROUNDINGS = 16.0;
inline constexpr double E_Z_ROUNDINGS = 20.0;
// S's, from its p within P of σ(η): w within 2.2P + 2u (w = (1 - p)p moves
// by at most P, and its two roundings and 1 - p's), z within
// (|η| + 1)(3P + 3u).
inline constexpr double S_W_PER_P = 2.2, S_W_ROUNDINGS = 2.0;
inline constexpr double S_Z_PER_P = 3.0, S_Z_ROUNDINGS = 3.0;
// E's z against S's, both rounded, for the bound of ||bE|| alone: 20u + 3u
// would be the sum of the two above; the u (|η| + 1) left out is far less
// than the room the sum's rounding keeps, F (0.01 |η| + 0.01) with
// F >= 128u, in Z_MAX_PER_ETA and Z_MAX_AT_ZERO.
inline constexpr double Z_GAP_ROUNDINGS = 22.0;
// The bound's own roundings: a few dozen operations of terms that are not
// negative, each within u, are covered by a factor 1 + 10^-4.
inline constexpr double OWN_ROUNDINGS = 1.0001;
// Sums of at most 16 products of terms that are not negative.
inline constexpr double CELL_SUM_ROUNDINGS = 1.0 + 64.0 * U;
// Local slopes are taken only where their bound of the samples' mean |w'|
// is below half the global one: above that they gain little over 0.1.
inline constexpr double LOCAL_SLOPE_WORTH = 0.05;
// The inverse's residual must be at most 1/2 (step 4).
inline constexpr double RESIDUAL_LIMIT = 0.5;
// LU with partial pivoting: ||AE ME - I|| <= 2^13 u ||AE|| ||ME|| (step 4).
inline constexpr double LU_RESIDUAL = 0x1p13 * U;

// The genotype code of a stored value, and its powers.
constexpr double code_power(int power, int v) {
    return power == 0 ? 1.0 : power == 1 ? decode_genotype(v) : decode_genotype(v) * decode_genotype(v);
}
inline constexpr double CODE_POWER[3][4] = {{code_power(0, 0), code_power(0, 1), code_power(0, 2), code_power(0, 3)},
                                            {code_power(1, 0), code_power(1, 1), code_power(1, 2), code_power(1, 3)},
                                            {code_power(2, 0), code_power(2, 1), code_power(2, 2), code_power(2, 3)}};

// The exponents (of g1, of g2) of design column r: 1, g1, g2, g1 g2.
inline constexpr int POWER_1[4] = {0, 1, 0, 1};
inline constexpr int POWER_2[4] = {0, 0, 1, 1};

// Per cell: |x|1 = 1 + g1 + g2 + g1 g2 = (1 + g1)(1 + g2), and x_r, x_r |x|1.
struct CellNorms {
    double x_norm[AIC_CELLS] = {};
    double x[4][AIC_CELLS] = {}, x_row[4][AIC_CELLS] = {};
    constexpr CellNorms() {
        for (int cell = 0; cell < AIC_CELLS; ++cell) {
            x_norm[cell] = (1.0 + CODE_POWER[1][cell >> 2]) * (1.0 + CODE_POWER[1][cell & 3]);
            for (int r = 0; r < 4; ++r) {
                x[r][cell] = CODE_POWER[POWER_1[r]][cell >> 2] * CODE_POWER[POWER_2[r]][cell & 3];
                x_row[r][cell] = x[r][cell] * x_norm[cell];
            }
        }
    }
};
inline constexpr CellNorms NORMS{};

}  // namespace aic_cell_terms
