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
//    equal (aic_first_pass_sums), so E and S have the same bits after it
//    when S takes the fit's inverse; with its own, step 4 bounds the gap.
//
// 2. A later pass starts from θE and θS with |θE - θS|∞ <= δ. Per cell, with
//    x the design row (entries 0..9, |x|1 = (1 + g1)(1 + g2) <= 16),
//      |ηE - ηS| <= Δη = |x|1 D,  D = δ (1 + 8u) + 16u ||θS||∞
//    (each chain of four products and additions is within 4u Σ|x_j θ_j| of
//    x·θ). While |η| <= 700, exp neither overflows nor underflows and E's
//    p = exp(η)/(exp(η)+1) is σ(η)(1+ε), |ε| <= 6u; S's exp may be computed
//    otherwise, within exp_error, and its p is then within P = exp_error + 4u.
//    From that, E's computed w and z are within 16u and 20u(|η|+1) of
//    w(η) = σ(1-σ) and z(η) = w(η)η + y - σ(η), S's within 2.2P + 2u and
//    (|η|+1)(3P + 3u); and |w'| <= 0.0963, |z'| = |η w'(η)| <= 0.16
//    everywhere, so against the values at the exact x·θ of their own start
//    (8u |x|1 ||θ|| away) each is off by at most these plus 0.1 and 0.16
//    times that.
//
// 3. Every sum of the pass is a sequential sum over n samples in E (within
//    (n-1)u of the sum of its terms' magnitudes) and a sum of at most 16 cell
//    products in S, taken through moments (within 12u of the same); every
//    term carries 2 more roundings. With F = 2(n + 64)u, w <= 0.26 and
//    |z| <= 0.26 |η| + 1.01, and as the design entries are never negative and
//    Σ_c x_r x_c = x_r |x|1, E's matrix and right-hand side are those of the
//    exact pass from θE, H(θE) and H(θE) θE + g(θE) (g the exact gradient
//    Σ x (y - σ(x·θ))), within ρA and ρb, row by row Σ_cells N x_r |x|1 and
//    Σ_cells N x_r times the per-sample errors of step 2 (1 + F) plus F times
//    the magnitudes; S's are those of the exact pass from θS within ρAS and
//    ρbS. The exact matrices differ by at most 0.1 δ Σ_cells N x_r |x|1²
//    (|w'| times |x·(θE - θS)| <= |x|1 δ), so ||AE - AS||∞ <= ΔA, their sum.
//
// 4. The inverse. ME = inverse(AE) is the fit's LU routine. The residual
//    R = AS MS - I of S's inverse MS is computed, with its own
//    rounding (16u ||AS|| ||MS||) added, into ρ >= ||R||∞ (any MS will do;
//    S takes one by cofactors); if ρ <= 1/2 then
//    α = ||MS||/(1 - ρ) >= ||AS^-1|| and ||MS - AS^-1|| <= α ρ. If also
//    α ||ΔA|| <= 1/2, AE is invertible, β = α/(1 - α||ΔA||) >= ||AE^-1|| and
//    ||AE^-1 - AS^-1|| <= α β ||ΔA||. LU with partial pivoting and the two
//    triangular solves (reciprocal multiply included) return columns x with
//    (AE + Δ) x = e, |Δ| <= 14u |L||U|, and || |L||U| ||∞ <= 4 * 4 * 8 max|a|
//    (|l| <= 1, growth at most 2^3), so ||AE ME - I|| <= c = 2^13 u ||AE|| ||ME||
//    and, once 2^13 u ||AE|| β <= 1/2, ||ME|| <= 2β and ||ME - AE^-1|| <= β c.
//
// 5. θ = M b by a chain of four products and sums (within 8u |M||b|). The
//    two new θ are compared through b = Hθ + g rather than through ΔA and
//    Δb apart (which the inverse's norm would amplify pass after pass): the
//    difference is a term quadratic in δ, δ times the Newton step, and the
//    roundings (gap_bound below, which writes the terms out), computed with
//    a factor 1.0001 for the bound's own roundings.
//
// 6. The change. |Σ|θE| - Σ|θS|| <= 4δ' plus the two chains' roundings, and
//    likewise for the previous sum, so E's change lies within a margin of S's.
//    A pass is certified to be followed by another only when S's change
//    exceeds 0.001 by more than the margin, and to be the last only when it
//    is below 0.001 by at least the margin (or when the pass limit is
//    reached). Otherwise the pass must map a ball around its start into
//    itself (ball_holds below): then every later pass of E starts in the
//    ball whatever it decides, and the last pass's start is known to lie in
//    it. So every η of every pass E runs stays within Δη of S's, below 700
//    in magnitude, and no value of E is infinite or NaN: the exact AIC is
//    not NaN (a NaN needs an η above 709.78 or a non-finite coefficient).
//
// 7. The deviance. In the last pass every exact probability of the observed
//    class is bounded above through ηS and Δη (deviance_bound below), and since
//    log is within 2u, each exact term fl(log d) * -2 is at least (1 - 2u)
//    times -2 ln d, which is at least the term computed there (taken at 0
//    when negative). The deviance, a sequential sum of n terms that are not
//    negative, is at least (1 - (n-1)u) times their sum, and 8 + deviance
//    rounds down by at most u. B takes a factor (1 - 4(n + 64)u) and another
//    (1 - 4u), four times what these roundings and the 33 of B's own sum need.
//
// 8. With a table of k ln k, B is also the saturated bound (saturated_bound
//    below), which holds whatever passes the fit runs: where it decides,
//    the trajectory has only to rule out a NaN (steps 1 to 6), and a ball
//    that holds settles that at once.

#include "stats/aic_bound.h"

#include <algorithm>
#include <cmath>

#include "base/genotype_planes.h"
#include "stats/aic_cell_terms.h"
#include "stats/aic_pass.h"
#include "stats/cofactor_inverse4.h"
#include "stats/inverse4.h"

namespace {

using namespace aic_cell_terms;

// Σ over the cells of value[cell] g1^i g2^j for i, j <= ORDER, as
// moments[i][j], through the rows of the first locus. The stored values
// 0, 1, 2, 3 are the codes 3, 0, 1, 2.
template <int ORDER>
void cell_moments(const double value[AIC_CELLS], double moments[3][3]) {
    const auto weigh = [](const double* v, double out[3]) {
        out[0] = (v[0] + v[1]) + (v[2] + v[3]);
        out[1] = 3.0 * v[0] + (v[2] + 2.0 * v[3]);
        if (ORDER == 2) out[2] = 9.0 * v[0] + (v[2] + 4.0 * v[3]);
    };
    double rows[ORDER + 1][4];
    for (int v1 = 0; v1 < 4; ++v1) {
        double out[3];
        weigh(value + v1 * 4, out);
        for (int j = 0; j <= ORDER; ++j) rows[j][v1] = out[j];
    }
    for (int j = 0; j <= ORDER; ++j) {
        double out[3];
        weigh(rows[j], out);
        for (int i = 0; i <= ORDER; ++i) moments[i][j] = out[i];
    }
}

// S's inverse of a 4 x 4 matrix (cofactor_inverse4.h); false when the
// determinant is not a positive finite number (X'WX is positive definite).
bool invert_by_cofactors(const double a[16], double m[16]) {
    double det;
    cofactor_inverse_4x4<double>(a, m, det);
    return det > 0.0 && det < HUGE_VAL;
}

double norm_inf(const double m[16]) {  // column-major
    double best = 0.0;
    for (int r = 0; r < 4; ++r) {
        double row = 0.0;
        for (int c = 0; c < 4; ++c) row += std::fabs(m[c * 4 + r]);
        best = std::max(best, row);
    }
    return best;
}

// The state of the certificate between passes. Empty cells have counts 0 and
// η 0, so that they add exact zeros to every sum.
struct Trajectory {
    double n0[AIC_CELLS], n1[AIC_CELLS], total[AIC_CELLS];
    double n = 0.0;
    double weight_scale[4];  // Σ_cells N x_r |x|1: ||ΔA|| per unit of per-sample error
    double curve_scale[4];   // Σ_cells N x_r |x|1²: the same per unit of δ, for w's slope
    double cube_scale[4];    // Σ_cells N x_r |x|1³: the same for the change of w's slope
    double z_scale[4];       // Σ_cells N x_r
    double theta[AIC_THETA_SIZE] = {0.0, 0.0, 0.0, 0.0};
    double theta_error = 0.0;  // δ: |θE - θS|∞ <= theta_error
    double coefficient_sum = 0.0;
    double sum_error = 0.0;    // |coefficient sum E - S|
    int passes = 0;
    bool passes_known = true;  // false: every pass from the latest on starts within the ball
    // The latest pass: S's η, the bound Δη, and exp(η) as computed.
    double eta[AIC_CELLS], eta_error[AIC_CELLS], exp_eta[AIC_CELLS];
    double exp_error = 2.0 * U;  // exp_eta is within this relative error of exp(η)
};

// S's pass from the trajectory's θ, and what the gap bound reads of it; none
// of it depends on δ.
struct PassValues {
    double theta_next[AIC_THETA_SIZE];
    double ms_abs[16];  // |MS|, column-major
    double theta_max = 0.0;  // ||θS||∞ at the pass's start
    double eta_abs[AIC_CELLS];  // |ηS| of the cells that occur, 0 for the others
    double p_error = 0.0;       // S's p is within this of σ(ηS)
    double norm_as = 0.0, norm_ms = 0.0, norm_bs = 0.0;
    double rho = 0.0;       // >= ||AS MS - I||∞
    double alpha = 0.0;     // >= ||AS^-1||∞
    double gradient = 0.0;  // >= ||gS||∞, the exact gradient at θS
    double step = 0.0;      // >= ||AS^-1 gS||∞, the exact Newton step of S's matrix
    // >= Σ_cells N x_r |x|1 |x·AS^-1 gS|: how the step meets a change of w
    double step_curve[4] = {0.0, 0.0, 0.0, 0.0};
    // The same with w's slope taken cell by cell: Σ N x_r |x|1² a and
    // Σ N x_r |x|1 |x·step| a, with a >= |w'| at the cell's exact x·θS, and
    // Σ N x_r |x|1² |x·step| for the slope's own change (|w''| <= 1/8).
    double slope_curve[4] = {0.0, 0.0, 0.0, 0.0}, slope_step[4] = {0.0, 0.0, 0.0, 0.0};
    double step_cube[4] = {0.0, 0.0, 0.0, 0.0};
    bool local_slope = false;  // false: the sums above are not taken, s is 0.1
    double step_along[AIC_CELLS];  // >= |x·AS^-1 gS| of the cells that occur, 0 for the others
    // >= |1 - 2σ| at the cell's exact x·θS: the slope of ln w there.
    double log_slope[AIC_CELLS];
};

// S's sums, its new coefficients, and the residual of its inverse. False
// when S's own arithmetic leaves the argument (an η too large, a matrix
// that is not safely invertible).
bool s_pass(Trajectory& t, PassValues& v) {
    for (double theta : t.theta) v.theta_max = std::max(v.theta_max, std::fabs(theta));
    double eta_max = 0.0;
    for (int c = 0; c < AIC_CELLS; ++c) {
        double eta = 0.0;
        eta = CODE_POWER[0][0] * t.theta[0] + eta;
        eta = CODE_POWER[1][c >> 2] * t.theta[1] + eta;
        eta = CODE_POWER[1][c & 3] * t.theta[2] + eta;
        eta = CODE_POWER[1][c >> 2] * CODE_POWER[1][c & 3] * t.theta[3] + eta;
        const bool occurs = t.total[c] > 0.0;
        t.eta[c] = occurs ? eta : 0.0;
        v.eta_abs[c] = std::fabs(t.eta[c]);
        eta_max = std::max(eta_max, v.eta_abs[c]);
    }
    if (!(eta_max <= ETA_LIMIT)) return false;  // also false for NaN
    // exp(η) = e^θ0 (e^θ1)^g1 (e^θ2)^g2 (e^θ3)^(g1 g2): 4 calls of exp for
    // the 16 cells. The 4 exps (2u each) enter at most 16 times and the
    // products round at most 15 times, so the value is within 64u of exp of
    // the exact x·θ, which is within 4u·spread of S's η; and no partial
    // product can overflow or underflow while the spread is at most 700.
    const double spread =
        std::fabs(t.theta[0]) + 3.0 * std::fabs(t.theta[1]) + 3.0 * std::fabs(t.theta[2]) + 9.0 * std::fabs(t.theta[3]);
    if (spread <= ETA_LIMIT) {
        // Powers up to 3 of e^θ1 and e^θ2 and the powers 2, 3, 4, 6, 9 of
        // e^θ3, each after at most 8 roundings.
        double power[4][10];
        for (int j = 0; j < 4; ++j) {
            const double e = std::exp(t.theta[j]);
            power[j][0] = 1.0;
            power[j][1] = e;
            power[j][2] = e * e;
            power[j][3] = power[j][2] * e;
            power[j][4] = power[j][2] * power[j][2];
            power[j][6] = power[j][3] * power[j][3];
            power[j][9] = power[j][6] * power[j][3];
        }
        for (int c = 0; c < AIC_CELLS; ++c) {
            const int g1 = static_cast<int>(CODE_POWER[1][c >> 2]), g2 = static_cast<int>(CODE_POWER[1][c & 3]);
            t.exp_eta[c] = ((power[0][1] * power[1][g1]) * power[2][g2]) * power[3][g1 * g2];
        }
        t.exp_error = 64.0 * U + 4.01 * U * spread;
    } else {
        for (int c = 0; c < AIC_CELLS; ++c) t.exp_eta[c] = std::exp(t.eta[c]);
        t.exp_error = 2.0 * U;
    }
    // S's p is then within P of σ(ηS), and its w and z within 2.2P + 2u and
    // (|η| + 1)(3P + 3u) of w(ηS) and z(ηS) (step 2 with P for 6u).
    v.p_error = t.exp_error + 4.0 * U;

    double nw[AIC_CELLS], nz[AIC_CELLS], nr[AIC_CELLS];
    for (int c = 0; c < AIC_CELLS; ++c) {
        const double eta = t.eta[c];
        const double p = t.exp_eta[c] / (t.exp_eta[c] + 1);
        const double w = (1 - p) * p;
        nw[c] = t.total[c] * w;
        nz[c] = t.n0[c] * ((w * eta + 0.0) - p) + t.n1[c] * ((w * eta + 1.0) - p);
        nr[c] = t.n1[c] - t.total[c] * p;  // the cell's residual, for the gradient
    }
    double a_moments[3][3], b_moments[3][3], g_moments[3][3];
    cell_moments<2>(nw, a_moments);
    cell_moments<1>(nz, b_moments);
    cell_moments<1>(nr, g_moments);
    double as[16], b[4], gradient[4], gradient_error = 0.0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) as[c * 4 + r] = a_moments[POWER_1[r] + POWER_1[c]][POWER_2[r] + POWER_2[c]];
        b[r] = b_moments[POWER_1[r]][POWER_2[r]];
        // The exact gradient Σ N x_r (ȳ - σ(x·θS)): each cell's residual is
        // within N (P + 2u|x|1||θS||) + 4uN of S's (σ' <= 1/4, and η's chain
        // is within 8u|x|1||θS||), and the moments add 12u of their terms.
        gradient[r] = g_moments[POWER_1[r]][POWER_2[r]];
        gradient_error = std::max(gradient_error, t.z_scale[r] * (v.p_error + 40.0 * U) +
                                                      t.weight_scale[r] * 2.0 * U * v.theta_max);
        v.gradient = std::max(v.gradient, std::fabs(gradient[r]));
    }
    v.gradient += gradient_error;

    // S's step. Its matrix need not be the fit's lane for lane, nor its
    // inverse the fit's routine: any matrix within ΔA of E's will do, and the
    // residual below bounds whatever inverse S takes.
    double ms[16];
    if (!invert_by_cofactors(as, ms)) return false;
    aic_theta_from_inverse(ms, b, v.theta_next);
    double row_sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 4; ++c) {
        double column[4] = {0.0, 0.0, 0.0, 0.0};  // column c of AS MS
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 4; ++r) column[r] += as[k * 4 + r] * ms[c * 4 + k];
        column[c] -= 1.0;
        for (int r = 0; r < 4; ++r) row_sums[r] += std::fabs(column[r]);
    }
    const double residual = std::max(std::max(row_sums[0], row_sums[1]), std::max(row_sums[2], row_sums[3]));
    v.norm_as = norm_inf(as);
    v.norm_ms = norm_inf(ms);
    for (int i = 0; i < 16; ++i) v.ms_abs[i] = std::fabs(ms[i]);
    v.rho = residual + 16.0 * U * v.norm_as * v.norm_ms;
    if (!(v.rho <= 0.5)) return false;  // also false for NaN
    v.alpha = v.norm_ms / (1.0 - v.rho);
    for (int r = 0; r < 4; ++r) v.norm_bs = std::max(v.norm_bs, std::fabs(b[r]));
    // AS^-1 gS = MS ĝ + MS (gS - ĝ) + (AS^-1 - MS) gS, and MS ĝ is a chain
    // of four products and sums (8u |MS||ĝ|, taken as 8u ||MS|| ||ĝ||).
    double step[4];
    aic_theta_from_inverse(ms, gradient, step);
    double step_max = 0.0;
    for (int r = 0; r < 4; ++r) step_max = std::max(step_max, std::fabs(step[r]));
    const double step_error =
        4.0 * U * step_max + v.norm_ms * (gradient_error + 8.0 * U * v.gradient) + v.alpha * v.rho * v.gradient;
    v.step = step_max + step_error;
    // Per cell, |x·AS^-1 gS| <= |x·ŝ| (1 + 8u) + |x|1 (the error of ŝ), the
    // products x·ŝ being exact small integers times ŝ.
    for (int c = 0; c < AIC_CELLS; ++c) {
        v.step_along[c] = 0.0;
        if (!(t.total[c] > 0.0)) continue;
        double along = 0.0;
        for (int j = 0; j < 4; ++j) along += NORMS.x[j][c] * step[j];
        const double bound = std::fabs(along) * (1.0 + 8.0 * U) + NORMS.x_norm[c] * step_error;
        v.step_along[c] = bound;
        for (int r = 0; r < 4; ++r) v.step_curve[r] += t.total[c] * NORMS.x_row[r][c] * bound;
    }
    for (double& curve : v.step_curve) curve *= 1.0 + 64.0 * U;
    return std::isfinite(v.step) && std::isfinite(v.norm_bs);
}

// The slopes cell by cell, for a pass whose bound fails with the global
// ones; false (and nothing changed) where the samples' mean |w'| is far
// from 0, as the local slopes then gain little over 0.1.
//
// Per cell, the slopes at the exact x·θS, which is within 8u |x|1 ||θS||
// of ηS (step 2). As functions of σ, w' = σ(1 - σ)(1 - 2σ) and 1 - 2σ have
// slopes at most 1 and 2, so S's p, within P of σ(ηS), gives them within P
// and 2P, and σ' <= 1/4 moves them by at most 2u and 4u |x|1 ||θS|| more;
// the few roundings of p's expressions are within 8u.
bool add_local_slopes(const Trajectory& t, PassValues& v) {
    if (v.local_slope) return false;
    double w_slope[AIC_CELLS], steepest = 0.0;  // Σ N |w'|
    for (int c = 0; c < AIC_CELLS; ++c) {
        const double p = t.exp_eta[c] / (t.exp_eta[c] + 1);
        const double w = (1 - p) * p;
        const double chain = U * NORMS.x_norm[c] * v.theta_max;
        const double tilt = std::fabs(1.0 - 2.0 * p);
        v.log_slope[c] = tilt * (1.0 + 8.0 * U) + 2.0 * v.p_error + 4.0 * chain + 2.0 * U;
        w_slope[c] = w * tilt * (1.0 + 8.0 * U) + v.p_error + 2.0 * chain + U;
        steepest += t.total[c] * w_slope[c];
    }
    if (!(steepest < 0.05 * t.n)) return false;
    for (int c = 0; c < AIC_CELLS; ++c)
        for (int r = 0; r < 4; ++r) {
            const double weighed = t.total[c] * NORMS.x_row[r][c];
            v.slope_curve[r] += weighed * NORMS.x_norm[c] * w_slope[c];
            v.slope_step[r] += weighed * v.step_along[c] * w_slope[c];
            v.step_cube[r] += weighed * v.step_along[c] * NORMS.x_norm[c];
        }
    // Sums of at most 16 products of terms that are not negative.
    for (int r = 0; r < 4; ++r) {
        v.slope_step[r] *= 1.0 + 64.0 * U;
        v.step_cube[r] *= 1.0 + 64.0 * U;
        v.slope_curve[r] *= 1.0 + 64.0 * U;
    }
    v.local_slope = true;
    return true;
}

// Steps 2 to 5 for one pass after the first, for any θE within `delta` of
// the pass's start θS: the bound δ' on |θE' - θS'|∞ after it, and Δη of
// every cell in `eta_error` when given. False when a condition of the
// argument fails.
//
// The new coefficients are not compared through their matrices and
// right-hand sides one by one, whose errors would each be amplified by the
// inverse: b = Hθ + g exactly (H the exact X'WX, g the exact gradient at the
// pass's start, every rounding of the pass aside), so the inverse of A
// applied to b is θ plus A^-1 (g + the roundings), and E and S differ by
//   AE^-1 (AE - H̄) d + (AE^-1 - AS^-1) gS + the roundings through AE^-1, AS^-1,
// with d = θE - θS, gE - gS = -H̄ d and H̄ the mean of H over the segment
// from θS to θE. |AE - H̄| is the rounding of AE plus δ/2 Σ N x_r |x|1² s
// (s the largest |w'| on the cell's segment, which its |x·d| <= |x|1 δ
// bounds; the mean over the segment halves it), so the first term is
// quadratic in δ; the second is δ times the gradient, which vanishes as the
// fit converges. The gap therefore shrinks with the
// Newton map's own contraction instead of growing by the inverse's norm
// squared, pass after pass, down to a floor set by the roundings:
//   δ' = β ||AE - H̄|| δ + α β ΔA G + β (ρb + ρA ||θE||) + α (ρbS + ρAS ||θS||)
//        + β c ||bE|| + α ρ ||bS|| + 8u (||ME|| ||bE|| + ||MS|| ||bS||),
// with ρA, ρb the roundings of E's sums against the exact ones at θE (its η
// chain within 8u|x|1||θE||, its w and z within 16u and 20u(|η| + 1), w' and
// z' = ηw' below 0.1 and 0.16, and F on the sums), ρAS, ρbS those of S at θS,
// ΔA >= ||AE - AS|| = ρA + ρAS + δ Σ N x_r |x|1² s, G >= ||gS||, and α, β,
// c of step 4 (ME - AE^-1 within β c, MS - AS^-1 within α ρ; β and the
// bound ζ of AE^-1 - AS^-1 are taken two ways below, the smaller kept).
//
// The slope s of a cell is at most 0.0963 everywhere, and at most its value
// at S's exact x·θS plus |x|1 δ / 8 (|w''| = |w (1 - 6w)| <= 1/8): near a
// balanced fit w' vanishes, and the terms in s with it.
bool gap_bound(const Trajectory& t, const PassValues& v, double delta, double& theta_error, double* eta_error) {
    // Δη of a cell is |x|1 D (step 2): |x|1 δ + 4u Σ x |θE| + 4u Σ x |θS|
    // <= |x|1 (δ (1 + 4u) + 8u ||θS||), taken with twice the roundings.
    const double D = delta * (1.0 + 8.0 * U) + 16.0 * U * v.theta_max;
    double reach = 0.0;  // largest |η| + Δη of a cell that occurs
    for (int c = 0; c < AIC_CELLS; ++c) {
        const double error = NORMS.x_norm[c] * D;
        if (eta_error) eta_error[c] = error;
        reach = std::max(reach, t.total[c] > 0.0 ? v.eta_abs[c] + error : 0.0);
    }
    if (!(reach <= ETA_LIMIT)) return false;  // also false for NaN

    const double F = 2.0 * (t.n + 64.0) * U;
    const double P = v.p_error;
    const double theta_e = v.theta_max + delta;  // >= ||θE||∞
    // Per unit of the scales: the roundings of E and S, and the η chains
    // (8u|x|1||θ|| through w' <= 0.1 and z' <= 0.16).
    const double e_weight = 16.0 * U * (1.0 + F) + 0.26 * F, e_weight_curve = 0.8 * U * theta_e * (1.0 + F);
    const double s_weight = (2.2 * P + 2.0 * U) * (1.0 + F) + 0.26 * F, s_weight_curve = 0.8 * U * v.theta_max * (1.0 + F);
    const double sum_z = F * (0.26 * reach + 1.01);
    const double e_z = 20.0 * U * (reach + 1.0) * (1.0 + F) + sum_z, e_z_weight = 1.28 * U * theta_e * (1.0 + F);
    const double s_z = (reach + 1.0) * (3.0 * P + 3.0 * U) * (1.0 + F) + sum_z,
                 s_z_weight = 1.28 * U * v.theta_max * (1.0 + F);
    // The old comparison of the right-hand sides, only to bound ||bE||.
    const double dz = DERIVATIVE_Z * 16.0 * D + (reach + 1.0) * (22.0 * U + 3.0 * P);
    const double z_unit = dz * (1.0 + F) + sum_z;
    // Row by row: what AE^-1 and AS^-1 are applied to (their entries' bounds).
    double through_e[4], through_s[4];
    double delta_a = 0.0, delta_b = 0.0, max_e = 0.0, max_s = 0.0;
    // Row by row, the entries of |AE - H(θE)|, |AS - H(θS)| and |AE - AS|
    // summed over the columns (Σ_c N x_r x_c = N x_r |x|1).
    double row_e[4], row_s[4], row_es[4];
    for (int r = 0; r < 4; ++r) {
        const double ws = t.weight_scale[r], cs = t.curve_scale[r], zs = t.z_scale[r];
        const double ra = ws * e_weight + cs * e_weight_curve, ras = ws * s_weight + cs * s_weight_curve;
        const double rb = zs * e_z + ws * e_z_weight, rbs = zs * s_z + ws * s_z_weight;
        // Σ N x_r |x|1² s and Σ N x_r |x|1 |x·step| s.
        const double curve =
            v.local_slope ? std::min(0.1 * cs, t.cube_scale[r] * (delta / 8.0) + v.slope_curve[r]) : 0.1 * cs;
        const double step_curve =
            v.local_slope ? std::min(0.1 * v.step_curve[r], v.step_cube[r] * (delta / 8.0) + v.slope_step[r])
                          : 0.1 * v.step_curve[r];
        row_e[r] = ra;
        row_s[r] = ras;
        row_es[r] = ra + ras + delta * curve;
        delta_a = std::max(delta_a, row_es[r]);
        delta_b = std::max(delta_b, zs * z_unit);
        // (AE - H̄) d, (AS - AE) applied to the step (the roundings' share
        // plus Σ N Δw x (x·step), Δw <= |x|1 δ s), and E's roundings.
        through_e[r] = (ra + 0.5 * delta * curve) * delta + (ra + ras) * v.step + delta * step_curve + rb +
                       ra * theta_e;
        through_s[r] = rbs + ras * v.theta_max;
        max_e = std::max(max_e, through_e[r]);
        max_s = std::max(max_s, through_s[r]);
    }
    // Row k of |MS| applied to a row bound.
    const auto through_abs_ms = [&v](const double rows[4]) {
        double best = 0.0;
        for (int k = 0; k < 4; ++k) {
            double row = 0.0;
            for (int r = 0; r < 4; ++r) row += v.ms_abs[r * 4 + k] * rows[r];
            best = std::max(best, row);
        }
        return 1.0001 * best;
    };

    // β >= ||AE^-1|| and ζ >= ||AE^-1 - AS^-1||, two ways.
    //
    // Entry by entry: AE = AS (I + K), K = AS^-1 (AE - AS), with |AE - AS|
    // within the per-sample errors of w (E's and S's, and |x|1 δ s between
    // the exact ones) times N x_r x_c, whose rows are row_es: ||K|| <= γ =
    // || |MS| Ê || + α ρ ΔA, and once γ <= 1/2, β = α / (1 - γ) and
    // ||AE^-1 - AS^-1|| = ||AS^-1 (AS - AE) AE^-1|| <= γ β. The entries see
    // each cell's own |x|1 where the norm ΔA sees the largest row.
    //
    // In the order of positive definite matrices: the exact H(θE) and H(θS)
    // are Σ N w x x^T with every w > 0, and ln w has slope 1 - 2σ, whose own
    // slope is at most 1/2; so each cell's w(x·θE) is within a factor e^ε'
    // of w(x·θS), ε' = |x|1 δ (l + |x|1 δ / 4) with l >= |1 - 2σ| at x·θS,
    // and e^-ε' H(θS) <= H(θE) <= e^ε' H(θS). Then H(θS)^-1/2 H(θE) H(θS)^-1/2
    // has its eigenvalues in [e^-ε', e^ε'], its inverse differs from I by at
    // most ε = e^ε' - 1 in the 2-norm, and ||H(θE)^-1 - H(θS)^-1||2 <=
    // ε ||H(θS)^-1||2. For symmetric 4 x 4 matrices ||.||2 <= ||.||∞ <=
    // 2 ||.||2, so in the ∞-norm that is 2 ε α1, with α1 >= ||H(θS)^-1||∞.
    // The roundings are taken entry by entry on both sides of it:
    //   H(θS) = AS (I + K1), ||K1|| <= γ1 = || |MS| ÊS || + α ρ ||ÊS||:
    //     α1 = α / (1 - γ1), ||H(θS)^-1 - AS^-1|| <= γ1 α1;
    //   ||H(θE)^-1|| <= α1 (1 + 2ε), ||H(θE)^-1 - MS|| <= κ = (2ε + γ1) α1 + α ρ;
    //   AE = H(θE) (I + K3), ||K3|| <= γ3 = || |MS| ÊE || + κ ||ÊE||:
    //     β = α1 (1 + 2ε) / (1 - γ3), ||AE^-1 - H(θE)^-1|| <= γ3 β;
    //   ζ = γ3 β + 2 ε α1 + γ1 α1.
    // No ratio of weights depends on the design's conditioning, which the
    // entrywise way pays for through |MS| Σ N x x^T |x|1.
    const double alpha = v.alpha;
    double beta = HUGE_VAL, zeta = HUGE_VAL;
    const double gamma = through_abs_ms(row_es) + alpha * v.rho * delta_a;
    if (gamma <= 0.5) {
        beta = alpha / (1.0 - gamma);
        zeta = gamma * beta;
    }
    // The second way only where the first fails (where the first holds, β
    // is within a factor 2 of α and ζ enters only against second-order
    // terms), and only near a balanced fit: where w' is far from 0, ln w
    // moves at first order in δ too and the second way seldom holds where
    // the first fails.
    if (!(beta < HUGE_VAL) && v.local_slope) {
        double max_row_e = 0.0, max_row_s = 0.0, log_ratio = 0.0;
        for (int r = 0; r < 4; ++r) {
            max_row_e = std::max(max_row_e, row_e[r]);
            max_row_s = std::max(max_row_s, row_s[r]);
        }
        for (int cell = 0; cell < AIC_CELLS; ++cell) {
            if (!(t.total[cell] > 0.0)) continue;
            const double shift = NORMS.x_norm[cell] * D;  // >= |x|1 δ
            log_ratio = std::max(log_ratio, shift * (v.log_slope[cell] + 0.25 * shift));
        }
        const double gamma_1 = through_abs_ms(row_s) + alpha * v.rho * max_row_s;
        if (gamma_1 <= 0.5) {
            // expm1 within 2u, and the few roundings of log_ratio.
            const double epsilon = std::expm1(log_ratio * (1.0 + 8.0 * U)) * (1.0 + 4.0 * U);
            const double alpha_1 = alpha / (1.0 - gamma_1);
            const double kappa = (2.0 * epsilon + gamma_1) * alpha_1 + alpha * v.rho;
            const double gamma_3 = through_abs_ms(row_e) + kappa * max_row_e;
            if (gamma_3 <= 0.5) {
                beta = 1.0001 * alpha_1 * (1.0 + 2.0 * epsilon) / (1.0 - gamma_3);
                zeta = 1.0001 * (gamma_3 * beta + (2.0 * epsilon + gamma_1) * alpha_1);
            }
        }
    }
    if (!(beta < HUGE_VAL && zeta < HUGE_VAL)) return false;  // also false for NaN
    const double norm_ae = v.norm_as + delta_a;
    if (!(0x1p13 * U * norm_ae * beta <= 0.5)) return false;
    const double norm_me = 2.0 * beta;
    const double c = 0x1p13 * U * norm_ae * norm_me;  // >= ||AE ME - I||
    const double norm_be = v.norm_bs + delta_b;
    // AE^-1 = MS + (AE^-1 - MS) and AS^-1 = MS + (AS^-1 - MS), with MS taken
    // entry by entry (|MS| applied to the rows' bounds) and the rest in norm:
    // ||AE^-1 - MS|| <= ζ + α ρ, ||AS^-1 - MS|| <= α ρ.
    double through_ms = 0.0;
    for (int k = 0; k < 4; ++k) {
        double row = 0.0;
        for (int r = 0; r < 4; ++r) row += v.ms_abs[r * 4 + k] * (through_e[r] + through_s[r]);
        through_ms = std::max(through_ms, row);
    }
    theta_error = 1.0001 * (1.0001 * through_ms + (zeta + alpha * v.rho) * max_e +
                            alpha * v.rho * max_s + beta * c * norm_be + alpha * v.rho * v.norm_bs +
                            8.0 * U * (norm_me * norm_be + v.norm_ms * v.norm_bs));
    return std::isfinite(theta_error);
}

// The remaining passes at once. If for every θE within R of the pass's
// start θS the next coefficients are within δ'(R) of S's next θS', and
// |θS' - θS| + δ'(R) <= R, then the pass maps the ball of radius R around θS
// into itself: a fit that starts a pass in the ball starts every later pass
// in it, whatever its stop decisions, and every η it meets is within the Δη
// of R, below the limit. The radius tried is twice the step and gap of the
// pass; a ball that holds is a contraction that has all but converged.
bool ball_holds(const Trajectory& t, const PassValues& v, double gap, double& radius, double* eta_error) {
    double step = 0.0;
    for (int r = 0; r < AIC_THETA_SIZE; ++r) step = std::max(step, std::fabs(v.theta_next[r] - t.theta[r]));
    step *= 1.0 + 4.0 * U;
    radius = std::max(t.theta_error, 2.0 * (step + gap));
    double gap_in_ball;
    if (!gap_bound(t, v, radius, gap_in_ball, eta_error)) return false;
    return step + gap_in_ball <= radius;
}

// The first pass with S's cofactor inverse of the exact first-pass matrix A
// (the fit's sums are exact, so AE = AS = A and ΔA = 0): θE = fl(ME b) and
// θS = fl(MS b) differ by at most (β c + α ρ) ||b|| + 8u (||ME|| + ||MS||) ||b||
// (step 4 with β = α). Writes θS, δ and the error of the coefficient sum;
// false when the inverse is not safely bounded, and the fit's own is taken.
bool bounded_first_pass(const double sums[AIC_LANES], Trajectory& t) {
    double a[16], m[16];
    aic_pass_matrix(sums, a);
    if (!invert_by_cofactors(a, m)) return false;
    const double* b = sums + XTZ_0;
    aic_theta_from_inverse(m, b, t.theta);
    double row_sums[4] = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 4; ++c) {
        double column[4] = {0.0, 0.0, 0.0, 0.0};  // column c of A M
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 4; ++r) column[r] += a[k * 4 + r] * m[c * 4 + k];
        column[c] -= 1.0;
        for (int r = 0; r < 4; ++r) row_sums[r] += std::fabs(column[r]);
    }
    const double residual = std::max(std::max(row_sums[0], row_sums[1]), std::max(row_sums[2], row_sums[3]));
    const double norm_a = norm_inf(a), norm_m = norm_inf(m);
    const double rho = residual + 16.0 * U * norm_a * norm_m;
    if (!(rho <= 0.5)) return false;
    const double alpha = norm_m / (1.0 - rho);
    if (!(0x1p13 * U * norm_a * alpha <= 0.5)) return false;
    const double norm_me = 2.0 * alpha;
    const double c = 0x1p13 * U * norm_a * norm_me;
    double norm_b = 0.0;
    for (int r = 0; r < 4; ++r) norm_b = std::max(norm_b, std::fabs(b[r]));
    t.theta_error = 1.0001 * ((alpha * c + alpha * rho) * norm_b + 8.0 * U * (norm_me + norm_m) * norm_b);
    t.coefficient_sum = aic_coefficient_sum(t.theta);
    t.sum_error = 1.001 * (4.0 * t.theta_error + 16.0 * U * (t.coefficient_sum + 4.0 * t.theta_error));
    return std::isfinite(t.theta_error) && std::isfinite(t.coefficient_sum);
}

// What a trajectory must settle: the passes the fit runs and where its last
// pass starts, for the deviance bound; or only that no pass of the fit meets
// a NaN, when the saturated bound alone decides.
enum class Question { passes, finiteness };

// Follows the fit pass by pass; false when its course cannot be certified.
// A stop decision that is not certain is no failure once the ball holds:
// every pass from there on starts in it, so the last one does, whichever it
// is, and the deviance bound is taken over the ball. For the finiteness
// question the ball settles everything as soon as it holds.
bool certify_trajectory(const uint32_t counts[AIC_JOINT_CODES], Trajectory& t, Question question,
                        bool exact_first_pass = false) {
    for (int c = 0; c < AIC_CELLS; ++c) {
        t.n0[c] = counts[c * 2];
        t.n1[c] = counts[c * 2 + 1];
        t.total[c] = t.n0[c] + t.n1[c];
        t.n += t.total[c];
        t.eta[c] = 0.0;
        t.eta_error[c] = 0.0;
        t.exp_eta[c] = 1.0;
    }
    for (int r = 0; r < 4; ++r) {
        t.weight_scale[r] = 0.0;
        t.curve_scale[r] = 0.0;
        t.cube_scale[r] = 0.0;
        t.z_scale[r] = 0.0;
        for (int c = 0; c < AIC_CELLS; ++c) {
            t.weight_scale[r] += t.total[c] * NORMS.x_row[r][c];
            t.curve_scale[r] += t.total[c] * NORMS.x_row[r][c] * NORMS.x_norm[c];
            t.cube_scale[r] += t.total[c] * NORMS.x_row[r][c] * NORMS.x_norm[c] * NORMS.x_norm[c];
            t.z_scale[r] += t.total[c] * NORMS.x[r][c];
        }
        // The scales are sums of exact integers below 2^53 times 1 + 2^-40
        // at most, so one more factor covers their roundings.
        t.weight_scale[r] *= 1.0 + 0x1p-40;
        t.curve_scale[r] *= 1.0 + 0x1p-40;
        t.cube_scale[r] *= 1.0 + 0x1p-40;
        t.z_scale[r] *= 1.0 + 0x1p-40;
    }
    // Pass 1: the same sums in E and S. For the passes question S takes the
    // fit's own inverse, so that both have the same bits and the same
    // decision; for finiteness the cheaper bounded inverse will do.
    double sums[AIC_LANES];
    if (!aic_first_pass_sums(counts, t.theta, sums)) return false;
    t.passes = 1;
    if (question == Question::finiteness && !exact_first_pass && bounded_first_pass(sums, t)) {
        if (t.coefficient_sum + t.sum_error <= AIC_CONVERGENCE_THRESHOLD) return true;
        // Whether or not the fit stops here it meets no NaN so far; the
        // passes below follow it on.
    } else {
        aic_newton_step(sums, t.theta);
        t.coefficient_sum = aic_coefficient_sum(t.theta);
        t.theta_error = 0.0;
        t.sum_error = 0.0;
        const double first_change = t.coefficient_sum;  // |sum - 0.0|, exact
        if (!(first_change > AIC_CONVERGENCE_THRESHOLD)) return true;
    }

    for (;;) {
        if (!(std::isfinite(t.coefficient_sum))) return false;
        PassValues v;
        if (!s_pass(t, v)) return false;
        double radius, ball_eta_error[AIC_CELLS];
        // For finiteness alone a ball that holds ends the trajectory, so it
        // is tried first, its radius set by the gap the pass starts with.
        // Each bound is tried with the global slope of w first, and again
        // with the cells' own where that fails and they can help.
        if (question == Question::finiteness &&
            (ball_holds(t, v, t.theta_error, radius, ball_eta_error) ||
             (add_local_slopes(t, v) && ball_holds(t, v, t.theta_error, radius, ball_eta_error))))
            return true;
        double theta_error;
        if (!gap_bound(t, v, t.theta_error, theta_error, t.eta_error) &&
            !(add_local_slopes(t, v) && gap_bound(t, v, t.theta_error, theta_error, t.eta_error)))
            return false;
        const double previous_sum = t.coefficient_sum;
        const double next_sum = aic_coefficient_sum(v.theta_next);
        const double change = std::fabs(next_sum - previous_sum);
        if (!std::isfinite(change)) return false;
        const double sum_error = 4.0 * theta_error + 16.0 * U * (next_sum + 4.0 * theta_error);
        const double margin = 1.001 * (sum_error + t.sum_error) + 4.0 * U * (change + 1.0);
        const bool goes_on = change - margin > AIC_CONVERGENCE_THRESHOLD;
        const bool stops = change + margin <= AIC_CONVERGENCE_THRESHOLD || t.passes + 1 >= AIC_PASS_LIMIT;
        if (!stops && !goes_on && question == Question::passes) {
            if (ball_holds(t, v, theta_error, radius, ball_eta_error) ||
                (add_local_slopes(t, v) && ball_holds(t, v, theta_error, radius, ball_eta_error))) {
                // Every pass from this one on starts in the ball: its η and
                // the ball's Δη are what the deviance bound reads.
                for (int c = 0; c < AIC_CELLS; ++c) t.eta_error[c] = ball_eta_error[c];
                t.passes_known = false;
                t.passes += 1;
                return true;
            }
            return false;
        }
        for (int r = 0; r < AIC_THETA_SIZE; ++r) t.theta[r] = v.theta_next[r];
        t.coefficient_sum = next_sum;
        t.passes += 1;
        t.theta_error = theta_error;
        t.sum_error = sum_error;
        if (stops) return true;
        if (goes_on) continue;
        // Finiteness: not certain either way and no ball; going on covers
        // both branches, since a fit that stops here has finite values.
    }
}

// Step 7: B from the η of the last pass, through ℓ(η) = ln(1 + e^η), one
// log per cell: -2 ln σ(η) = 2(ℓ(η) - η) and -2 ln(1 - σ(η)) = 2ℓ(η), where ℓ
// and ℓ(η) - η change by at most Δη over [ηS - Δη, ηS + Δη] (their slopes are
// σ and σ - 1). L = log(E + 1), with E within exp_error of exp(ηS), is within
// exp_error + 1.5u + 2uL of ℓ(ηS). Against the exact terms:
//   class 1: pE <= σ(ηS + Δη)(1 + 6u), so -2 ln pE >= 2(ℓ(ηS) - ηS - Δη) - 12u;
//   class 0: fl(1 - pE) <= (σ(-(ηS - Δη)) + 6u)(1 + u), and 6u is a relative
//   6u (1 + e^η) of σ(-η), so -2 ln fl(1 - pE) >= 2(ℓ(ηS) - Δη) - 12u(1 + E/(1-2u)) - 2u.
// Every error of L and of these few operations is within
// (64u + 2 exp_error)(1 + |ηS| + L + Δη) absolute; each term is taken at 0 when the bound is below.
double deviance_bound(const Trajectory& t) {
    double deviance = 0.0;
    for (int c = 0; c < AIC_CELLS; ++c) {
        if (!(t.total[c] > 0.0)) continue;
        const double eta = t.eta[c], eta_error = t.eta_error[c], e = t.exp_eta[c];
        const double l = std::log(e + 1.0);
        const double slack = (64.0 * U + 2.0 * t.exp_error) * (1.0 + std::fabs(eta) + l + eta_error);
        const double case_term = 2.0 * (l - eta - eta_error) - slack;
        const double control_term = 2.0 * (l - eta_error) - slack - 14.0 * U * (1.0 + 1.01 * e);
        deviance += t.n1[c] * std::max(0.0, case_term) + t.n0[c] * std::max(0.0, control_term);
    }
    return (8.0 + deviance * (1.0 - 4.0 * (t.n + 64.0) * U)) * (1.0 - 4.0 * U);
}

// The saturated bound. Within a cell every sample has the same exact p, and
// the two probabilities the deviance takes, d1 = p and d0 = fl(1 - p), add
// up to at most 1 + u; so by Gibbs' inequality the cell adds at least
// 2 [N ln N - n1 ln n1 - n0 ln n0] - 2N ln(1 + u) to the real sum of the
// deviance's terms. The table's entries are within 3u of k ln k, each
// cell's difference rounds twice and the sum over the cells 16 times, and
// n0 ln n0 + n1 ln n1 <= N ln N, so 32u Σ N ln N covers them (24.1u would);
// then the roundings of the deviance and of B are those of step 7.
double saturated_bound(const uint32_t counts[AIC_JOINT_CODES], const XLogXTable& table) {
    const double* x_log_x = table.values.data();
    double deviance = 0.0, scale = 0.0, n = 0.0;
    for (int c = 0; c < AIC_CELLS; ++c) {
        const uint32_t n0 = counts[c * 2], n1 = counts[c * 2 + 1];
        const double whole = x_log_x[n0 + n1];
        deviance += (whole - x_log_x[n0]) - x_log_x[n1];
        scale += whole;
        n += static_cast<double>(n0) + static_cast<double>(n1);
    }
    const double low = 2.0 * (deviance - 32.0 * U * scale) - 2.01 * U * n;
    return (8.0 + std::max(0.0, low) * (1.0 - 4.0 * (n + 64.0) * U)) * (1.0 - 4.0 * U);
}

bool table_covers(const uint32_t counts[AIC_JOINT_CODES], const XLogXTable* table) {
    if (!table) return false;
    uint64_t n = 0;
    for (int code = 0; code < AIC_JOINT_CODES; ++code) n += counts[code];
    return n < table->values.size();
}

}  // namespace

XLogXTable make_x_log_x_table(int max_n) {
    XLogXTable table;
    table.values.resize(static_cast<size_t>(max_n) + 1);
    table.values[0] = 0.0;
    for (int k = 1; k <= max_n; ++k) table.values[k] = static_cast<double>(k) * std::log(static_cast<double>(k));
    return table;
}

AicBound aic_lower_bound(const uint32_t counts[AIC_JOINT_CODES], const XLogXTable* table) {
    Trajectory t;
    AicBound bound;
    if (!certify_trajectory(counts, t, Question::passes)) {
        // The passes are not known, but the saturated bound needs only that
        // no pass meets a NaN.
        Trajectory finite, exact;
        if (!table_covers(counts, table) || (!certify_trajectory(counts, finite, Question::finiteness) &&
                                             !certify_trajectory(counts, exact, Question::finiteness, true)))
            return bound;
        bound.certified = true;
        bound.lower = saturated_bound(counts, *table);
        return bound;
    }
    bound.certified = true;
    bound.passes = t.passes_known ? t.passes : 0;
    bound.lower = deviance_bound(t);
    if (table_covers(counts, table)) bound.lower = std::max(bound.lower, saturated_bound(counts, *table));
    return bound;
}

bool aic_saturated_bound_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold,
                                 const XLogXTable* table) {
    return table_covers(counts, table) && saturated_bound(counts, *table) > threshold;
}

bool aic_trajectory_is_finite(const uint32_t counts[AIC_JOINT_CODES], bool exact_first_pass) {
    Trajectory t;
    return certify_trajectory(counts, t, Question::finiteness, exact_first_pass);
}

bool aic_certainly_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold, const XLogXTable* table) {
    // The saturated bound holds whatever passes the fit runs, so where it
    // decides, the trajectory has only a NaN to rule out. The cheaper first
    // pass can cost a trajectory its margin, so the fit's own is tried next.
    if (aic_saturated_bound_exceeds(counts, threshold, table))
        return aic_trajectory_is_finite(counts) || aic_trajectory_is_finite(counts, true);
    return aic_deviance_bound_exceeds(counts, threshold);
}

bool aic_deviance_bound_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold) {
    Trajectory t;
    if (!certify_trajectory(counts, t, Question::passes)) return false;
    return deviance_bound(t) > threshold;
}
