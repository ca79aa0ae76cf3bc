// The certificate behind aic_lower_bound: the fit re-run on the 16 cells,
// with a bound on its distance from the per-sample fit.
//
// Notation. E is the exact fit of aic_score (its bits are those of the
// per-sample formulas), S the same fit with every sum over the samples
// replaced by a sum over the cells of count x term. u = 2^-53 is the unit
// roundoff; γ-style bounds are used with generous constants. The libm
// functions exp and log are taken to be accurate within 1 ulp (relative error
// at most 2u), which glibc documents and which is far looser than its actual
// error of about half an ulp.
//
// 1. The first pass starts from θ = 0 in both, and its sums are exact and
//    equal (aic_first_pass_sums), so E and S have the same bits after it.
//
// 2. A later pass starts from θE and θS with |θE - θS|∞ <= δ. Per cell, with
//    x the design row (entries 0..9, |x|1 <= 16) and a = Σ x_j |θS_j|:
//      |ηE - ηS| <= Δη = |x|1 δ + 8u (2a + |x|1 δ)
//    (each chain of four products and additions is within 4u Σ|x_j θ_j| of
//    x·θ). While |η| <= 700, exp neither overflows nor underflows and the
//    computed p = exp(η)/(exp(η)+1) is σ(η)(1+ε), |ε| <= 6u. From that,
//    computed w and z are within 16u and 20u(|η|+1) of w(η) = σ(1-σ) and
//    z(η) = w(η)η + y - σ(η); and |w'| <= 0.0963, |z'| = |η w'(η)| <= 0.16
//    everywhere, so
//      |wE - wS| <= Δw = 0.1 Δη + 32u,
//      |zE - zS| <= Δz = 0.25 Δη + 40u (|ηS| + Δη + 1).
//
// 3. Every sum of the pass is a sequential sum over n samples in E (within
//    (n-1)u of the sum of its terms' magnitudes) and a sum of at most 16 cell
//    products in S (within 20u of the same); every term carries 2 more
//    roundings. With F = 2(n + 64)u this gives, entry by entry,
//      |AE_rc - AS_rc| <= x_r x_c Σ_cells N (Δw + F (wS + Δw)),
//      |bE_r - bS_r|   <= x_r Σ_cells Σ_y n_y (Δz + F (|zS_y| + Δz)),
//    since the design entries are never negative.
//
// 4. The inverse. MS = inverse(AS) is computed by the same routine as ME =
//    inverse(AE). The residual R = AS MS - I is computed, with its own
//    rounding (16u ||AS|| ||MS||) added, into ρ >= ||R||∞; if ρ <= 1/2 then
//    α = ||MS||/(1 - ρ) >= ||AS^-1|| and ||MS - AS^-1|| <= α ρ. If also
//    α ||ΔA|| <= 1/2, AE is invertible, β = α/(1 - α||ΔA||) >= ||AE^-1|| and
//    ||AE^-1 - AS^-1|| <= α β ||ΔA||. LU with partial pivoting and the two
//    triangular solves (reciprocal multiply included) return columns x with
//    (AE + Δ) x = e, |Δ| <= 14u |L||U|, and || |L||U| ||∞ <= 4 * 4 * 8 max|a|
//    (|l| <= 1, growth at most 2^3), so ||AE ME - I|| <= c = 2^13 u ||AE|| ||ME||
//    and, once 2^13 u ||AE|| β <= 1/2, ||ME|| <= 2β and ||ME - AE^-1|| <= β c.
//
// 5. θ = M b by a chain of four products and sums (within 8u |M||b|), so
//      δ' = ||ME - MS|| ||bE|| + ||MS|| ||Δb|| + 8u (||ME|| ||bE|| + ||MS|| ||bS||),
//    computed with a factor 1.0001 for the bound's own roundings.
//
// 6. The change. |Σ|θE| - Σ|θS|| <= 4δ' plus the two chains' roundings, and
//    likewise for the previous sum, so E's change lies within a margin of S's.
//    A pass is certified to be followed by another only when S's change
//    exceeds 0.001 by more than the margin, and to be the last only when it
//    is below 0.001 by at least the margin (or when the pass limit is
//    reached); otherwise nothing is certified. So E runs exactly the passes
//    of S, every η of every pass stays within Δη of S's, below 700 in
//    magnitude, and no value of E is infinite or NaN: the exact AIC is not
//    NaN (a NaN needs an η above 709.78 or a non-finite coefficient).
//
// 7. The deviance. In the last pass, for a cell with ηS and Δη,
//      pE <= σ(ηS + Δη)(1 + 6u),  fl(1 - pE) <= (σ(-(ηS - Δη)) + 6u)(1 + u),
//    so each probability of the observed class is at most the computed dU
//    below, and since log is within 2u, each term fl(log d) * -2 is at least
//    (1 - 4u) times the computed -2 log dU (>= 0). The deviance, a sequential
//    sum of n terms that are not negative, is at least (1 - (n-1)u) times
//    their sum, and 8 + deviance rounds down by at most u. B below takes a
//    factor (1 - 4(n + 64)u) and another (1 - 4u), four times what these
//    roundings and the 33 of B's own sum need.

#include "stats/aic_bound.h"

#include <algorithm>
#include <cmath>

#include "stats/aic_pass.h"
#include "stats/inverse4.h"

namespace {

constexpr double U = 0x1p-53;
constexpr double ETA_LIMIT = 700.0;
constexpr double DERIVATIVE_W = 0.1;   // >= sup |w'(η)| = 0.0962...
constexpr double DERIVATIVE_Z = 0.25;  // >= sup |η w'(η)| = 0.1599...

struct Cell {
    double x[AIC_THETA_SIZE];
    double n[2];  // samples of class 0 and 1
    double total;
    double x_norm;  // |x|1
};

struct CellPass {
    double eta, eta_error;
};

double sigma(double t) { return std::exp(t) / (std::exp(t) + 1); }

double norm_inf(const double m[16]) {  // column-major
    double best = 0.0;
    for (int r = 0; r < 4; ++r) {
        double row = 0.0;
        for (int c = 0; c < 4; ++c) row += std::fabs(m[c * 4 + r]);
        best = std::max(best, row);
    }
    return best;
}

// The state of the certificate between passes.
struct Trajectory {
    Cell cells[AIC_CELLS];
    int cell_count = 0;
    double n = 0.0;
    double theta[AIC_THETA_SIZE] = {0.0, 0.0, 0.0, 0.0};
    double theta_error = 0.0;  // δ: |θE - θS|∞ <= theta_error
    double coefficient_sum = 0.0;
    double sum_error = 0.0;    // |coefficient sum E - S|
    int passes = 0;
    CellPass last[AIC_CELLS];  // η of the latest pass
};

// Steps 2 to 5 for one pass after the first: S's sums, its new coefficients
// and the bound δ'. False when a condition of the argument fails.
bool bounded_pass(Trajectory& t, double sums[AIC_LANES], double& theta_error) {
    const double delta = t.theta_error;
    const double F = 2.0 * (t.n + 64.0) * U;
    double a[16] = {};  // S's X'WX, column-major, both triangles
    double b[4] = {};
    double error_a[4] = {}, error_b[4] = {};
    for (int k = 0; k < t.cell_count; ++k) {
        const Cell& cell = t.cells[k];
        double theta_abs = 0.0;
        for (int j = 0; j < AIC_THETA_SIZE; ++j) theta_abs += cell.x[j] * std::fabs(t.theta[j]);
        const double eta = aic_cell_eta(cell.x, t.theta);
        const double eta_error = cell.x_norm * delta + 8.0 * U * (2.0 * theta_abs + cell.x_norm * delta);
        if (!(std::fabs(eta) + eta_error <= ETA_LIMIT)) return false;
        t.last[k] = CellPass{eta, eta_error};
        const double p = std::exp(eta) / (std::exp(eta) + 1);
        const double w = (1 - p) * p;
        const double z[2] = {(w * eta + 0.0) - p, (w * eta + 1.0) - p};
        const double dw = DERIVATIVE_W * eta_error + 32.0 * U;
        const double dz = DERIVATIVE_Z * eta_error + 40.0 * U * (std::fabs(eta) + eta_error + 1.0);
        const double nw = cell.total * w;
        const double nz = cell.n[0] * z[0] + cell.n[1] * z[1];
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) a[c * 4 + r] += (cell.x[r] * cell.x[c]) * nw;
            b[r] += cell.x[r] * nz;
        }
        const double weight_error = cell.total * (dw + F * (w + dw));
        const double z_error =
            cell.n[0] * (dz + F * (std::fabs(z[0]) + dz)) + cell.n[1] * (dz + F * (std::fabs(z[1]) + dz));
        for (int r = 0; r < 4; ++r) {
            double row = 0.0;
            for (int c = 0; c < 4; ++c) row += cell.x[r] * cell.x[c];
            error_a[r] += row * weight_error;
            error_b[r] += cell.x[r] * z_error;
        }
    }
    double delta_a = 0.0, delta_b = 0.0;
    for (int r = 0; r < 4; ++r) {
        delta_a = std::max(delta_a, error_a[r]);
        delta_b = std::max(delta_b, error_b[r]);
    }

    // The lanes in the layout of the fit, so that S's step is the fit's own.
    sums[XTWX_00] = a[0 * 4 + 0];
    sums[XTWX_01] = a[1 * 4 + 0];
    sums[XTWX_02] = a[2 * 4 + 0];
    sums[XTWX_03] = a[3 * 4 + 0];
    sums[XTWX_11] = a[1 * 4 + 1];
    sums[XTWX_12] = a[2 * 4 + 1];
    sums[XTWX_13] = a[3 * 4 + 1];
    sums[XTWX_22] = a[2 * 4 + 2];
    sums[XTWX_23] = a[3 * 4 + 2];
    sums[XTWX_31] = a[1 * 4 + 3];
    sums[XTWX_32] = a[2 * 4 + 3];
    sums[XTWX_33] = a[3 * 4 + 3];
    for (int r = 0; r < 4; ++r) sums[XTZ_0 + r] = b[r];

    // The matrix exactly as the step will see it.
    const double as[16] = {
        sums[XTWX_00], sums[XTWX_01], sums[XTWX_02], sums[XTWX_03],
        sums[XTWX_01], sums[XTWX_11], sums[XTWX_12], sums[XTWX_31],
        sums[XTWX_02], sums[XTWX_12], sums[XTWX_22], sums[XTWX_32],
        sums[XTWX_03], sums[XTWX_13], sums[XTWX_23], sums[XTWX_33],
    };
    double ms[16];
    inverse_4x4_partial_pivot(as, ms);
    double residual = 0.0;
    for (int r = 0; r < 4; ++r) {
        double row = 0.0;
        for (int c = 0; c < 4; ++c) {
            double v = 0.0;
            for (int k = 0; k < 4; ++k) v += as[k * 4 + r] * ms[c * 4 + k];
            row += std::fabs(v - (r == c ? 1.0 : 0.0));
        }
        residual = std::max(residual, row);
    }
    const double norm_as = norm_inf(as), norm_ms = norm_inf(ms);
    const double rho = residual + 16.0 * U * norm_as * norm_ms;
    if (!(rho <= 0.5)) return false;  // also false for NaN
    const double alpha = norm_ms / (1.0 - rho);
    if (!(alpha * delta_a <= 0.5)) return false;
    const double beta = alpha / (1.0 - alpha * delta_a);
    const double norm_ae = norm_as + delta_a;
    if (!(0x1p13 * U * norm_ae * beta <= 0.5)) return false;
    const double norm_me = 2.0 * beta;
    const double inverse_error = beta * (0x1p13 * U * norm_ae * norm_me) + alpha * beta * delta_a + alpha * rho;
    double norm_bs = 0.0;
    for (int r = 0; r < 4; ++r) norm_bs = std::max(norm_bs, std::fabs(b[r]));
    const double norm_be = norm_bs + delta_b;
    theta_error = 1.0001 * (inverse_error * norm_be + norm_ms * delta_b +
                            8.0 * U * (norm_me * norm_be + norm_ms * norm_bs));
    return std::isfinite(theta_error);
}

// Follows the fit pass by pass; false when its course cannot be certified.
bool certify_trajectory(const uint32_t counts[AIC_JOINT_CODES], Trajectory& t) {
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        const uint32_t controls = counts[cell * 2], cases = counts[cell * 2 + 1];
        if (controls + cases == 0) continue;
        Cell& c = t.cells[t.cell_count++];
        aic_cell_design(cell, c.x);
        c.n[0] = controls;
        c.n[1] = cases;
        c.total = static_cast<double>(controls) + static_cast<double>(cases);
        c.x_norm = c.x[0] + c.x[1] + c.x[2] + c.x[3];
        t.n += c.total;
    }

    // Pass 1: the same bits in E and S, and so the same decision.
    double sums[AIC_LANES];
    if (!aic_first_pass_sums(counts, t.theta, sums)) return false;
    for (int k = 0; k < t.cell_count; ++k) t.last[k] = CellPass{0.0, 0.0};
    aic_newton_step(sums, t.theta);
    t.coefficient_sum = aic_coefficient_sum(t.theta);
    t.passes = 1;
    const double first_change = t.coefficient_sum;  // |sum - 0.0|, exact
    if (!(first_change > AIC_CONVERGENCE_THRESHOLD)) return true;

    for (;;) {
        if (!(std::isfinite(t.coefficient_sum))) return false;
        double theta_error;
        if (!bounded_pass(t, sums, theta_error)) return false;
        const double previous_sum = t.coefficient_sum;
        aic_newton_step(sums, t.theta);
        t.coefficient_sum = aic_coefficient_sum(t.theta);
        t.passes += 1;
        const double change = std::fabs(t.coefficient_sum - previous_sum);
        if (!std::isfinite(change)) return false;
        const double sum_error = 4.0 * theta_error + 16.0 * U * (t.coefficient_sum + 4.0 * theta_error);
        const double margin = 1.001 * (sum_error + t.sum_error) + 4.0 * U * (change + 1.0);
        t.theta_error = theta_error;
        t.sum_error = sum_error;
        if (t.passes >= AIC_PASS_LIMIT) return true;
        if (change - margin > AIC_CONVERGENCE_THRESHOLD) continue;
        return change + margin <= AIC_CONVERGENCE_THRESHOLD;
    }
}

// Step 7: B from the η of the last pass.
double deviance_bound(const Trajectory& t) {
    double deviance = 0.0;
    for (int k = 0; k < t.cell_count; ++k) {
        const Cell& cell = t.cells[k];
        const CellPass& pass = t.last[k];
        if (cell.n[1] > 0) {
            const double d = std::min(1.0, sigma(pass.eta + pass.eta_error) * (1.0 + 16.0 * U));
            deviance += cell.n[1] * std::max(0.0, -2.0 * std::log(d));
        }
        if (cell.n[0] > 0) {
            const double d = std::min(1.0, (sigma(-(pass.eta - pass.eta_error)) + 16.0 * U) * (1.0 + 4.0 * U));
            deviance += cell.n[0] * std::max(0.0, -2.0 * std::log(d));
        }
    }
    return (8.0 + deviance * (1.0 - 4.0 * (t.n + 64.0) * U)) * (1.0 - 4.0 * U);
}

}  // namespace

AicBound aic_lower_bound(const uint32_t counts[AIC_JOINT_CODES]) {
    Trajectory t;
    AicBound bound;
    if (!certify_trajectory(counts, t)) return bound;
    bound.certified = true;
    bound.passes = t.passes;
    bound.lower = deviance_bound(t);
    return bound;
}

bool aic_certainly_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold) {
    Trajectory t;
    if (!certify_trajectory(counts, t)) return false;
    return deviance_bound(t) > threshold;
}
