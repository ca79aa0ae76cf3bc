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
// 7. The deviance. In the last pass every exact probability of the observed
//    class is bounded above through ηS and Δη (deviance_bound below), and since
//    log is within 2u, each exact term fl(log d) * -2 is at least (1 - 2u)
//    times -2 ln d, which is at least the term computed there (taken at 0
//    when negative). The deviance, a sequential sum of n terms that are not
//    negative, is at least (1 - (n-1)u) times their sum, and 8 + deviance
//    rounds down by at most u. B takes a factor (1 - 4(n + 64)u) and another
//    (1 - 4u), four times what these roundings and the 33 of B's own sum need.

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

// What a cell's design row gives, the same for every pair.
struct CellDesign {
    double x[AIC_THETA_SIZE];
    double xx[16];    // x_r * x_c at [c * 4 + r]
    double x_row[4];  // x_r * |x|1
    double x_norm;    // |x|1
};

struct CellDesigns {
    CellDesign cell[AIC_CELLS];
    CellDesigns() {
        for (int c = 0; c < AIC_CELLS; ++c) {
            CellDesign& d = cell[c];
            aic_cell_design(c, d.x);
            d.x_norm = d.x[0] + d.x[1] + d.x[2] + d.x[3];
            for (int r = 0; r < 4; ++r) {
                d.x_row[r] = d.x[r] * d.x_norm;
                for (int col = 0; col < 4; ++col) d.xx[col * 4 + r] = d.x[r] * d.x[col];
            }
        }
    }
};
const CellDesigns DESIGNS;

struct Cell {
    const CellDesign* design;
    double n[2];  // samples of class 0 and 1
    double total;
};

struct CellPass {
    double eta, eta_error;
    double exp_eta;  // exp(η), as the pass computed it
};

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
// (in t.theta) and the bound δ'. False when a condition of the argument fails.
bool bounded_pass(Trajectory& t, double sums[AIC_LANES], double& theta_error) {
    const double delta = t.theta_error;
    const double F = 2.0 * (t.n + 64.0) * U;
    double a[16] = {};  // S's X'WX, column-major, both triangles
    double b[4] = {};
    double error_a[4] = {}, error_b[4] = {};
    for (int k = 0; k < t.cell_count; ++k) {
        const Cell& cell = t.cells[k];
        const CellDesign& x = *cell.design;
        double theta_abs = 0.0;
        for (int j = 0; j < AIC_THETA_SIZE; ++j) theta_abs += x.x[j] * std::fabs(t.theta[j]);
        const double eta = aic_cell_eta(x.x, t.theta);
        const double eta_error = x.x_norm * delta + 8.0 * U * (2.0 * theta_abs + x.x_norm * delta);
        if (!(std::fabs(eta) + eta_error <= ETA_LIMIT)) return false;
        const double exp_eta = std::exp(eta);
        t.last[k] = CellPass{eta, eta_error, exp_eta};
        const double p = exp_eta / (exp_eta + 1);
        const double w = (1 - p) * p;
        const double z[2] = {(w * eta + 0.0) - p, (w * eta + 1.0) - p};
        const double dw = DERIVATIVE_W * eta_error + 32.0 * U;
        const double dz = DERIVATIVE_Z * eta_error + 40.0 * U * (std::fabs(eta) + eta_error + 1.0);
        const double nw = cell.total * w;
        const double nz = cell.n[0] * z[0] + cell.n[1] * z[1];
        for (int i = 0; i < 16; ++i) a[i] += x.xx[i] * nw;
        const double weight_error = cell.total * (dw + F * (w + dw));
        const double z_error =
            cell.n[0] * (dz + F * (std::fabs(z[0]) + dz)) + cell.n[1] * (dz + F * (std::fabs(z[1]) + dz));
        for (int r = 0; r < 4; ++r) {
            b[r] += x.x[r] * nz;
            error_a[r] += x.x_row[r] * weight_error;
            error_b[r] += x.x[r] * z_error;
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

    // The matrix and the step exactly as the fit takes them.
    double as[16], ms[16];
    aic_pass_matrix(sums, as);
    inverse_4x4_partial_pivot(as, ms);
    aic_theta_from_inverse(ms, sums + XTZ_0, t.theta);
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
        c.design = &DESIGNS.cell[cell];
        c.n[0] = controls;
        c.n[1] = cases;
        c.total = static_cast<double>(controls) + static_cast<double>(cases);
        t.n += c.total;
    }

    // Pass 1: the same bits in E and S, and so the same decision.
    double sums[AIC_LANES];
    if (!aic_first_pass_sums(counts, t.theta, sums)) return false;
    for (int k = 0; k < t.cell_count; ++k) t.last[k] = CellPass{0.0, 0.0, 1.0};
    aic_newton_step(sums, t.theta);
    t.coefficient_sum = aic_coefficient_sum(t.theta);
    t.passes = 1;
    const double first_change = t.coefficient_sum;  // |sum - 0.0|, exact
    if (!(first_change > AIC_CONVERGENCE_THRESHOLD)) return true;

    for (;;) {
        if (!(std::isfinite(t.coefficient_sum))) return false;
        double theta_error;
        const double previous_sum = t.coefficient_sum;
        if (!bounded_pass(t, sums, theta_error)) return false;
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

// Step 7: B from the η of the last pass, through ℓ(η) = ln(1 + e^η), one
// log per cell: -2 ln σ(η) = 2(ℓ(η) - η) and -2 ln(1 - σ(η)) = 2ℓ(η), where ℓ
// and ℓ(η) - η change by at most Δη over [ηS - Δη, ηS + Δη] (their slopes are
// σ and σ - 1). L = log(E + 1), with E = exp(ηS) within 2u, is within
// 3.5u + 2uL of ℓ(ηS). Against the exact terms:
//   class 1: pE <= σ(ηS + Δη)(1 + 6u), so -2 ln pE >= 2(ℓ(ηS) - ηS - Δη) - 12u;
//   class 0: fl(1 - pE) <= (σ(-(ηS - Δη)) + 6u)(1 + u), and 6u is a relative
//   6u (1 + e^η) of σ(-η), so -2 ln fl(1 - pE) >= 2(ℓ(ηS) - Δη) - 12u(1 + E/(1-2u)) - 2u.
// Every error of L and of these few operations is within
// 64u (1 + |ηS| + L + Δη) absolute; each term is taken at 0 when the bound is below.
double deviance_bound(const Trajectory& t) {
    double deviance = 0.0;
    for (int k = 0; k < t.cell_count; ++k) {
        const Cell& cell = t.cells[k];
        const CellPass& pass = t.last[k];
        const double l = std::log(pass.exp_eta + 1.0);
        const double slack = 64.0 * U * (1.0 + std::fabs(pass.eta) + l + pass.eta_error);
        const double case_term = 2.0 * (l - pass.eta - pass.eta_error) - slack;
        const double control_term = 2.0 * (l - pass.eta_error) - slack - 14.0 * U * (1.0 + 1.01 * pass.exp_eta);
        deviance += cell.n[1] * std::max(0.0, case_term) + cell.n[0] * std::max(0.0, control_term);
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
