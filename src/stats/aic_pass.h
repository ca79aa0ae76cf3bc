#pragma once
// The algebra of one IRLS pass that the fit (aic_score.cpp) and its bound
// (aic_bound.cpp) share, so that both take the same bits from the same sums:
// the lanes of a pass's sample sums, the first pass straight from the counts,
// and the Newton step from the sums to the new coefficients.

#include <cmath>
#include <cstdint>

#include "stats/aic_kernel.h"

inline constexpr int AIC_THETA_SIZE = 4;
inline constexpr double AIC_CONVERGENCE_THRESHOLD = 0.001;
inline constexpr int AIC_PASS_LIMIT = 30;

// Lanes of a pass's sums (see aic_score.cpp for why 16 lanes hold all 20).
enum AicLane {
    XTWX_00, XTWX_01, XTWX_02, XTWX_03,  // = (1,0), (2,0), (3,0) as well
    XTWX_11, XTWX_12,                     // (1,2) = (2,1)
    XTWX_13, XTWX_22, XTWX_23, XTWX_31, XTWX_32, XTWX_33,
    XTZ_0, XTZ_1, XTZ_2, XTZ_3,
};
static_assert(XTZ_3 + 1 == AIC_LANES, "every lane is used");

// Design row (1, g1, g2, g1*g2) of a cell (v1 << 2) | v2.
inline void aic_cell_design(int cell, double x[AIC_THETA_SIZE]) {
    const int g1 = decode_genotype(cell >> 2), g2 = decode_genotype(cell & 3);
    x[0] = 1.0;
    x[1] = static_cast<double>(g1);
    x[2] = static_cast<double>(g2);
    x[3] = static_cast<double>(g1 * g2);
}

// η of a cell, in the order of the per-sample formula.
inline double aic_cell_eta(const double x[AIC_THETA_SIZE], const double theta[AIC_THETA_SIZE]) {
    double eta = 0.0;
    for (int j = 0; j < AIC_THETA_SIZE; ++j) eta = x[j] * theta[j] + eta;
    return eta;
}

// The sums of a pass that starts from θ = 0, from the joint-code counts
// alone (exact, see aic_score.cpp). False, with nothing written, when θ is not
// all zero or exp(0) is not 1.
bool aic_first_pass_sums(const uint32_t counts[AIC_JOINT_CODES], const double theta[AIC_THETA_SIZE],
                         double sums[AIC_LANES]);

// X'WX of a pass, column-major (element (r, c) at [c * 4 + r]), from its lanes;
// T is a double, or a vector of doubles for the certificate's lanes
// (certificate_lanes.h), which is why both are forced inline.
template <typename T>
[[gnu::always_inline]] inline void aic_pass_matrix(const T sums[AIC_LANES], T xtwx[16]) {
    const T m[16] = {
        sums[XTWX_00], sums[XTWX_01], sums[XTWX_02], sums[XTWX_03],  // column 0
        sums[XTWX_01], sums[XTWX_11], sums[XTWX_12], sums[XTWX_31],  // column 1
        sums[XTWX_02], sums[XTWX_12], sums[XTWX_22], sums[XTWX_32],  // column 2
        sums[XTWX_03], sums[XTWX_13], sums[XTWX_23], sums[XTWX_33],  // column 3
    };
    for (int i = 0; i < 16; ++i) xtwx[i] = m[i];
}

// The Newton update θ = inverse * e, each θ_r a chain from 0.0 in ascending c.
template <typename T>
[[gnu::always_inline]] inline void aic_theta_from_inverse(const T inverse[16], const T e[AIC_THETA_SIZE],
                                                          T theta[AIC_THETA_SIZE]) {
    for (int r = 0; r < AIC_THETA_SIZE; ++r) {
        T value{};  // +0.0 in every lane
        for (int c = 0; c < AIC_THETA_SIZE; ++c) value = inverse[c * 4 + r] * e[c] + value;
        theta[r] = value;
    }
}

// The Newton step of a pass: X'WX from the pass's sums, its inverse by
// partial pivoting, and the new coefficients from X'z.
void aic_newton_step(const double sums[AIC_LANES], double theta[AIC_THETA_SIZE]);

// Σ |θ_r| of the new coefficients, in ascending r: the convergence test
// compares it with the previous pass's.
inline double aic_coefficient_sum(const double theta[AIC_THETA_SIZE]) {
    double sum = 0.0;
    for (int r = 0; r < AIC_THETA_SIZE; ++r) sum = std::fabs(theta[r]) + sum;
    return sum;
}
