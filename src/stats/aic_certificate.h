#pragma once
// The passes of the AIC certificate (aic_bound.h), written once over a lane
// type (certificate_lanes.h): one count table per lane, W lanes at a time.
// The one-table certificate is the one-lane instance; aic_finite_lanes.cpp
// runs 2, 4 or 8. The argument and the steps named here are in aic_bound.cpp.
//
// A lane follows the branches of the argument through masks: where a pass
// fails for a lane, the lane's mask is cleared and its values are carried
// along without effect. One lane returns as soon as it fails; several carry
// on to the end of the pass, so that every value they read is written.
// Per-lane library calls (exp, expm1, the fit's own inverse) are made lane
// by lane.

#include <cmath>
#include <cstdint>

#include "stats/aic_cell_terms.h"
#include "stats/aic_kernel.h"
#include "stats/aic_pass.h"
#include "stats/aic_contraction.h"
#include "stats/certificate_lanes.h"
#include "stats/cofactor_inverse4.h"

namespace aic_certificate {

using namespace aic_cell_terms;

// The constants of the argument are in aic_cell_terms.h, which the
// contraction (aic_contraction.h) shares.

template <int W>
struct AicCertificate : CertificateLanes<W> {
    using L = CertificateLanes<W>;
    using V = typename L::V;
    using M = typename L::M;
    using L::abs;
    using L::and_not;
    using L::any;
    using L::finite;
    using L::lane;
    using L::load;
    using L::mask;
    using L::max;
    using L::min;
    using L::none;
    using L::select;
    using L::set_lane;
    using L::splat;

    // The state between passes. Empty cells have counts 0 and η 0, so that
    // they add exact zeros to every sum.
    struct Trajectory {
        V n0[AIC_CELLS], n1[AIC_CELLS], total[AIC_CELLS];
        M occurs[AIC_CELLS];
        V n;
        V weight_scale[4];  // Σ_cells N x_r |x|1: ||ΔA|| per unit of per-sample error
        V curve_scale[4];   // Σ_cells N x_r |x|1²: the same per unit of δ, for w's slope
        V cube_scale[4];    // Σ_cells N x_r |x|1³: the same for the change of w's slope
        V z_scale[4];       // Σ_cells N x_r
        V theta[AIC_THETA_SIZE];
        V theta_error;      // δ: |θE - θS|∞ <= theta_error
        V coefficient_sum;
        V sum_error;        // |coefficient sum E - S|
        // The latest pass: S's η, the bound Δη, and exp(η) as computed,
        // within exp_error of exp(η) relative.
        V eta[AIC_CELLS], eta_error[AIC_CELLS], exp_eta[AIC_CELLS];
        V exp_error;
    };

    // S's pass from the trajectory's θ, and what the gap bound reads of it;
    // none of it depends on δ.
    struct PassValues {
        V theta_next[AIC_THETA_SIZE];
        V ms_abs[16];               // |MS|, column-major
        V theta_max;                // ||θS||∞ at the pass's start
        V eta_abs[AIC_CELLS];       // |ηS| of the cells that occur, 0 for the others
        V p_error;                  // S's p is within this of σ(ηS)
        V p[AIC_CELLS], w[AIC_CELLS];  // S's p and w, as computed
        V norm_as, norm_ms, norm_bs;
        V rho;       // >= ||AS MS - I||∞
        V alpha;     // >= ||AS^-1||∞
        V gradient;  // >= ||gS||∞, the exact gradient at θS
        V step;      // >= ||AS^-1 gS||∞, the exact Newton step of S's matrix
        // >= Σ_cells N x_r |x|1 |x·AS^-1 gS|: how the step meets a change of w
        V step_curve[4];
        // The same with w's slope taken cell by cell: Σ N x_r |x|1² a and
        // Σ N x_r |x|1 |x·step| a, with a >= |w'| at the cell's exact x·θS,
        // and Σ N x_r |x|1² |x·step| for the slope's own change.
        V slope_curve[4], slope_step[4], step_cube[4];
        M local_slope;  // cleared: the sums above are not taken, the slope is 0.1
        V step_along[AIC_CELLS];  // >= |x·AS^-1 gS| of the cells that occur, 0 for the others
        V log_slope[AIC_CELLS];   // >= |1 - 2σ| at the cell's exact x·θS: the slope of ln w
    };

    CERTIFICATE_INLINE V norm_inf(const V m[16]) {  // column-major
        V best = splat(0.0);
        for (int r = 0; r < 4; ++r) {
            V row = splat(0.0);
            for (int c = 0; c < 4; ++c) row += abs(m[c * 4 + r]);
            best = max(best, row);
        }
        return best;
    }

    // ||A M - I||∞ as computed; its own rounding is added by the callers.
    CERTIFICATE_INLINE V inverse_residual(const V a[16], const V m[16]) {
        V row_sums[4] = {splat(0.0), splat(0.0), splat(0.0), splat(0.0)};
        for (int c = 0; c < 4; ++c) {
            V column[4] = {splat(0.0), splat(0.0), splat(0.0), splat(0.0)};  // column c of A M
            for (int k = 0; k < 4; ++k)
                for (int r = 0; r < 4; ++r) column[r] += a[k * 4 + r] * m[c * 4 + k];
            column[c] -= 1.0;
            for (int r = 0; r < 4; ++r) row_sums[r] += abs(column[r]);
        }
        return max(max(row_sums[0], row_sums[1]), max(row_sums[2], row_sums[3]));
    }

    // Σ |θ_r| in ascending r, as aic_coefficient_sum takes it.
    CERTIFICATE_INLINE void coefficient_sum(const V theta[4], V& sum) {
        sum = splat(0.0);
        for (int r = 0; r < 4; ++r) sum = abs(theta[r]) + sum;
    }

    // S's inverse of a 4 x 4 matrix by cofactors; the mask holds where the
    // determinant is a positive finite number (X'WX is positive definite).
    CERTIFICATE_INLINE M cofactor_inverse(const V a[16], V m[16]) {
        V det;
        cofactor_inverse_4x4<V>(a, m, det);
        return (det > 0.0) & (det < HUGE_VAL);
    }

    // Σ over the cells of value[cell] g1^i g2^j for i, j <= ORDER, as
    // moments[i][j], through the rows of the first locus. The stored values
    // 0, 1, 2, 3 are the codes 3, 0, 1, 2.
    template <int ORDER>
    CERTIFICATE_INLINE void weigh(const V* v, V out[3]) {
        out[0] = (v[0] + v[1]) + (v[2] + v[3]);
        out[1] = 3.0 * v[0] + (v[2] + 2.0 * v[3]);
        if (ORDER == 2) out[2] = 9.0 * v[0] + (v[2] + 4.0 * v[3]);
    }

    template <int ORDER>
    CERTIFICATE_INLINE void cell_moments(const V value[AIC_CELLS], V moments[3][3]) {
        V rows[ORDER + 1][4];
        for (int v1 = 0; v1 < 4; ++v1) {
            V out[3];
            weigh<ORDER>(value + v1 * 4, out);
            for (int j = 0; j <= ORDER; ++j) rows[j][v1] = out[j];
        }
        for (int j = 0; j <= ORDER; ++j) {
            V out[3];
            weigh<ORDER>(rows[j], out);
            for (int i = 0; i <= ORDER; ++i) moments[i][j] = out[i];
        }
    }

    // The trajectory before its first pass, from W count tables.
    CERTIFICATE_INLINE void start(const uint32_t* const tables[W], Trajectory& t) {
        for (int c = 0; c < AIC_CELLS; ++c) {
            double controls[W], cases[W];
            for (int l = 0; l < W; ++l) {
                controls[l] = tables[l][c * 2];
                cases[l] = tables[l][c * 2 + 1];
            }
            t.n0[c] = load(controls);
            t.n1[c] = load(cases);
        }
        t.n = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            t.total[c] = t.n0[c] + t.n1[c];
            t.occurs[c] = t.total[c] > 0.0;
            t.n += t.total[c];
        }
        // The scales are sums of exact integers below 2^53 times 1 + 2^-40
        // at most, so one more factor covers their roundings; in any order
        // of the sums they are the same doubles. Those that only the passes
        // after the first read wait for start_passes.
        V moments[3][3];
        cell_moments<1>(t.total, moments);
        for (int r = 0; r < 4; ++r) t.z_scale[r] = moments[POWER_1[r]][POWER_2[r]] * (1.0 + 0x1p-40);
        for (int r = 0; r < AIC_THETA_SIZE; ++r) t.theta[r] = splat(0.0);
        t.theta_error = splat(0.0);
        t.coefficient_sum = splat(0.0);
        t.sum_error = splat(0.0);
        t.exp_error = splat(2.0 * U);
    }

    // What the passes after the first need beyond start: the latest pass's
    // η, its bound and exp(η) as the first pass leaves them, and the
    // scales (as z_scale in start).
    CERTIFICATE_INLINE void start_passes(Trajectory& t) {
        for (int c = 0; c < AIC_CELLS; ++c) {
            t.eta[c] = splat(0.0);
            t.eta_error[c] = splat(0.0);
            t.exp_eta[c] = splat(1.0);
        }
        for (int r = 0; r < 4; ++r) {
            V weight = splat(0.0), curve = splat(0.0), cube = splat(0.0);
            for (int c = 0; c < AIC_CELLS; ++c) {
                weight += t.total[c] * NORMS.x_row[r][c];
                curve += t.total[c] * NORMS.x_row[r][c] * NORMS.x_norm[c];
                cube += t.total[c] * NORMS.x_row[r][c] * NORMS.x_norm[c] * NORMS.x_norm[c];
            }
            t.weight_scale[r] = weight * (1.0 + 0x1p-40);
            t.curve_scale[r] = curve * (1.0 + 0x1p-40);
            t.cube_scale[r] = cube * (1.0 + 0x1p-40);
        }
    }

    // S's sums, its new coefficients, and the residual of its inverse. The
    // mask is cleared where S's own arithmetic leaves the argument (an η too
    // large, a matrix that is not safely invertible).
    CERTIFICATE_INLINE M s_pass(Trajectory& t, PassValues& v) {
        v.theta_max = splat(0.0);
        for (int j = 0; j < 4; ++j) v.theta_max = max(v.theta_max, abs(t.theta[j]));
        V eta_max = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            V eta = splat(0.0);
            eta = CODE_POWER[0][0] * t.theta[0] + eta;
            eta = CODE_POWER[1][c >> 2] * t.theta[1] + eta;
            eta = CODE_POWER[1][c & 3] * t.theta[2] + eta;
            eta = CODE_POWER[1][c >> 2] * CODE_POWER[1][c & 3] * t.theta[3] + eta;
            t.eta[c] = select(t.occurs[c], eta, splat(0.0));
            v.eta_abs[c] = abs(t.eta[c]);
            eta_max = max(eta_max, v.eta_abs[c]);
        }
        M ok = eta_max <= ETA_LIMIT;  // cleared for NaN too
        if (W == 1 && none(ok)) return ok;
        // exp(η) = e^θ0 (e^θ1)^g1 (e^θ2)^g2 (e^θ3)^(g1 g2): 4 calls of exp for
        // the 16 cells. The 4 exps (2u each) enter at most 16 times and the
        // products round at most 15 times, so the value is within 64u of exp
        // of the exact x·θ, which is within 4u·spread of S's η; and no
        // partial product can overflow or underflow while the spread is at
        // most 700. Elsewhere exp is taken cell by cell, within 2u.
        const V spread = abs(t.theta[0]) + 3.0 * abs(t.theta[1]) + 3.0 * abs(t.theta[2]) + 9.0 * abs(t.theta[3]);
        const M by_powers = spread <= ETA_LIMIT;
        V e[4];
        for (int j = 0; j < 4; ++j) {
            double exps[W];
            for (int l = 0; l < W; ++l) exps[l] = lane(by_powers, l) ? std::exp(lane(t.theta[j], l)) : 1.0;
            e[j] = load(exps);
        }
        // Powers up to 3 of e^θ1 and e^θ2 and the powers 2, 3, 4, 6, 9 of
        // e^θ3, each after at most 8 roundings.
        V power[4][10];
        for (int j = 0; j < 4; ++j) {
            power[j][0] = splat(1.0);
            power[j][1] = e[j];
            power[j][2] = e[j] * e[j];
            power[j][3] = power[j][2] * e[j];
            power[j][4] = power[j][2] * power[j][2];
            power[j][6] = power[j][3] * power[j][3];
            power[j][9] = power[j][6] * power[j][3];
        }
        for (int c = 0; c < AIC_CELLS; ++c) {
            const int g1 = static_cast<int>(CODE_POWER[1][c >> 2]), g2 = static_cast<int>(CODE_POWER[1][c & 3]);
            t.exp_eta[c] = ((power[0][1] * power[1][g1]) * power[2][g2]) * power[3][g1 * g2];
        }
        for (int l = 0; l < W; ++l)
            if (!lane(by_powers, l))
                for (int c = 0; c < AIC_CELLS; ++c) set_lane(t.exp_eta[c], l, std::exp(lane(t.eta[c], l)));
        t.exp_error = select(by_powers, 64.0 * U + 4.01 * U * spread, splat(2.0 * U));
        // S's p is then within P of σ(ηS), and its w and z within 2.2P + 2u
        // and (|η| + 1)(3P + 3u) of w(ηS) and z(ηS) (step 2 with P for 6u).
        v.p_error = t.exp_error + 4.0 * U;

        V nw[AIC_CELLS], nz[AIC_CELLS], nr[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V eta = t.eta[c];
            const V p = t.exp_eta[c] / (t.exp_eta[c] + 1);
            const V w = (1 - p) * p;
            v.p[c] = p;
            v.w[c] = w;
            nw[c] = t.total[c] * w;
            nz[c] = t.n0[c] * ((w * eta + 0.0) - p) + t.n1[c] * ((w * eta + 1.0) - p);
            nr[c] = t.n1[c] - t.total[c] * p;  // the cell's residual, for the gradient
        }
        V a_moments[3][3], b_moments[3][3], g_moments[3][3];
        cell_moments<2>(nw, a_moments);
        cell_moments<1>(nz, b_moments);
        cell_moments<1>(nr, g_moments);
        V as[16], b[4], gradient[4], gradient_error = splat(0.0);
        v.gradient = splat(0.0);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) as[c * 4 + r] = a_moments[POWER_1[r] + POWER_1[c]][POWER_2[r] + POWER_2[c]];
            b[r] = b_moments[POWER_1[r]][POWER_2[r]];
            // The exact gradient Σ N x_r (ȳ - σ(x·θS)): each cell's residual
            // is within N (P + 2u|x|1||θS||) + 4uN of S's (σ' <= 1/4, and η's
            // chain is within 8u|x|1||θS||), and the moments add 12u of their
            // terms.
            gradient[r] = g_moments[POWER_1[r]][POWER_2[r]];
            gradient_error =
                max(gradient_error, t.z_scale[r] * (v.p_error + 40.0 * U) + t.weight_scale[r] * 2.0 * U * v.theta_max);
            v.gradient = max(v.gradient, abs(gradient[r]));
        }
        v.gradient += gradient_error;

        // S's step. Its matrix need not be the fit's lane for lane, nor its
        // inverse the fit's routine: any matrix within ΔA of E's will do,
        // and the residual below bounds whatever inverse S takes.
        V ms[16];
        ok &= cofactor_inverse(as, ms);
        if (W == 1 && none(ok)) return ok;
        aic_theta_from_inverse<V>(ms, b, v.theta_next);
        const V residual = inverse_residual(as, ms);
        v.norm_as = norm_inf(as);
        v.norm_ms = norm_inf(ms);
        for (int i = 0; i < 16; ++i) v.ms_abs[i] = abs(ms[i]);
        v.rho = residual + 16.0 * U * v.norm_as * v.norm_ms;
        ok &= v.rho <= RESIDUAL_LIMIT;  // cleared for NaN too
        if (W == 1 && none(ok)) return ok;
        v.alpha = v.norm_ms / (1.0 - v.rho);
        v.norm_bs = splat(0.0);
        for (int r = 0; r < 4; ++r) v.norm_bs = max(v.norm_bs, abs(b[r]));
        // AS^-1 gS = MS ĝ + MS (gS - ĝ) + (AS^-1 - MS) gS, and MS ĝ is a
        // chain of four products and sums (8u |MS||ĝ|, taken as
        // 8u ||MS|| ||ĝ||).
        V step[4];
        aic_theta_from_inverse<V>(ms, gradient, step);
        V step_max = splat(0.0);
        for (int r = 0; r < 4; ++r) step_max = max(step_max, abs(step[r]));
        const V step_error =
            4.0 * U * step_max + v.norm_ms * (gradient_error + 8.0 * U * v.gradient) + v.alpha * v.rho * v.gradient;
        v.step = step_max + step_error;
        // Per cell, |x·AS^-1 gS| <= |x·ŝ| (1 + 8u) + |x|1 (the error of ŝ),
        // the products x·ŝ being exact small integers times ŝ.
        for (int r = 0; r < 4; ++r) v.step_curve[r] = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            V along = splat(0.0);
            for (int j = 0; j < 4; ++j) along += NORMS.x[j][c] * step[j];
            const V bound = abs(along) * (1.0 + 8.0 * U) + NORMS.x_norm[c] * step_error;
            v.step_along[c] = select(t.occurs[c], bound, splat(0.0));
            for (int r = 0; r < 4; ++r)
                v.step_curve[r] = select(t.occurs[c], v.step_curve[r] + t.total[c] * NORMS.x_row[r][c] * bound,
                                         v.step_curve[r]);
        }
        for (int r = 0; r < 4; ++r) v.step_curve[r] *= CELL_SUM_ROUNDINGS;
        v.local_slope = mask(false);
        for (int r = 0; r < 4; ++r) {
            v.slope_curve[r] = splat(0.0);
            v.slope_step[r] = splat(0.0);
            v.step_cube[r] = splat(0.0);
        }
        return ok & finite(v.step) & finite(v.norm_bs);
    }

    // The slopes cell by cell for the lanes of `wanted` that do not have
    // them yet; the mask holds where they are added. Not where the
    // samples' mean |w'| is far from 0, as the local slopes then gain
    // little over 0.1.
    //
    // Per cell, the slopes at the exact x·θS, which is within 8u |x|1 ||θS||
    // of ηS (step 2). As functions of σ, w' = σ(1 - σ)(1 - 2σ) and 1 - 2σ
    // have slopes at most 1 and 2, so S's p, within P of σ(ηS), gives them
    // within P and 2P, and σ' <= 1/4 moves them by at most 2u and
    // 4u |x|1 ||θS|| more; the few roundings of p's expressions are within 8u.
    CERTIFICATE_INLINE M add_local_slopes(const Trajectory& t, PassValues& v, const M& wanted) {
        const M missing = and_not(wanted, v.local_slope);
        if (none(missing)) return missing;
        V w_slope[AIC_CELLS], steepest = splat(0.0);  // Σ N |w'|
        const V theta_max = v.theta_max, p_error = v.p_error;
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V p = v.p[c], w = v.w[c];
            const V chain = U * NORMS.x_norm[c] * theta_max;
            const V tilt = abs(1.0 - 2.0 * p);
            v.log_slope[c] = tilt * (1.0 + 8.0 * U) + 2.0 * p_error + 4.0 * chain + 2.0 * U;
            w_slope[c] = w * tilt * (1.0 + 8.0 * U) + p_error + 2.0 * chain + U;
            steepest += t.total[c] * w_slope[c];
        }
        const M added = missing & (steepest < LOCAL_SLOPE_WORTH * t.n);
        if (none(added)) return added;
        V slope_curve[4], slope_step[4], step_cube[4];
        for (int r = 0; r < 4; ++r) slope_curve[r] = slope_step[r] = step_cube[r] = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V total = t.total[c], along = v.step_along[c], slope = w_slope[c];
            for (int r = 0; r < 4; ++r) {
                const V weighed = total * NORMS.x_row[r][c];
                slope_curve[r] += weighed * NORMS.x_norm[c] * slope;
                slope_step[r] += weighed * along * slope;
                step_cube[r] += weighed * along * NORMS.x_norm[c];
            }
        }
        for (int r = 0; r < 4; ++r) {
            v.slope_step[r] = select(added, slope_step[r] * CELL_SUM_ROUNDINGS, v.slope_step[r]);
            v.step_cube[r] = select(added, step_cube[r] * CELL_SUM_ROUNDINGS, v.step_cube[r]);
            v.slope_curve[r] = select(added, slope_curve[r] * CELL_SUM_ROUNDINGS, v.slope_curve[r]);
        }
        v.local_slope |= added;
        return added;
    }

    // max_k of row k of |MS| applied to a row bound, with its roundings.
    CERTIFICATE_INLINE V through_abs_ms(const PassValues& v, const V rows[4]) {
        V best = splat(0.0);
        for (int k = 0; k < 4; ++k) {
            V row = splat(0.0);
            for (int r = 0; r < 4; ++r) row += v.ms_abs[r * 4 + k] * rows[r];
            best = max(best, row);
        }
        return OWN_ROUNDINGS * best;
    }

    // Steps 2 to 5 for one pass after the first, for any θE within `delta`
    // of the pass's start θS: the bound δ' on |θE' - θS'|∞ after it, and Δη
    // of every cell in `eta_error` when given. The mask is cleared where a
    // condition of the argument fails.
    //
    // The new coefficients are not compared through their matrices and
    // right-hand sides one by one, whose errors would each be amplified by
    // the inverse: b = Hθ + g exactly (H the exact X'WX, g the exact gradient
    // at the pass's start, every rounding of the pass aside), so the inverse
    // of A applied to b is θ plus A^-1 (g + the roundings), and E and S
    // differ by
    //   AE^-1 (AE - H̄) d + (AE^-1 - AS^-1) gS + the roundings through AE^-1, AS^-1,
    // with d = θE - θS, gE - gS = -H̄ d and H̄ the mean of H over the segment
    // from θS to θE. |AE - H̄| is the rounding of AE plus δ/2 Σ N x_r |x|1² s
    // (s the largest |w'| on the cell's segment, which its |x·d| <= |x|1 δ
    // bounds; the mean over the segment halves it), so the first term is
    // quadratic in δ; the second is δ times the gradient, which vanishes as
    // the fit converges. The gap therefore shrinks with the Newton map's own
    // contraction instead of growing by the inverse's norm squared, pass
    // after pass, down to a floor set by the roundings. In seven terms:
    //   δ' = [1] β ||AE - H̄|| δ                       E's matrix against the mean Hessian
    //      + [2] α β ΔA G                             the two inverses applied to the gradient
    //      + [3] β (ρb + ρA ||θE||)                   E's roundings
    //      + [4] α (ρbS + ρAS ||θS||)                 S's roundings
    //      + [5] β c ||bE||                           E's LU against AE^-1
    //      + [6] α ρ ||bS||                           S's cofactors against AS^-1
    //      + [7] 8u (||ME|| ||bE|| + ||MS|| ||bS||)   the two products θ = M b,
    // with ρA, ρb the roundings of E's sums against the exact ones at θE
    // (`e_matrix_row`, `e_rhs_row` below), ρAS, ρbS those of S at θS
    // (`s_matrix_row`, `s_rhs_row`), ΔA >= ||AE - AS|| = ρA + ρAS +
    // δ Σ N x_r |x|1² s, G >= ||gS||, and α, β, c of step 4 (ME - AE^-1
    // within β c, MS - AS^-1 within α ρ; β and the bound ζ of AE^-1 - AS^-1
    // are taken two ways below, the smaller kept). Terms [1] to [3] are
    // gathered row by row in `through_e`, [4] in `through_s`, and both are
    // taken through AE^-1 = MS + (AE^-1 - MS) and AS^-1 = MS + (AS^-1 - MS):
    // MS entry by entry, the rest in norm.
    //
    // The slope s of a cell is at most 0.0963 everywhere, and at most its
    // value at S's exact x·θS plus |x|1 δ / 8 (|w''| <= 1/8): near a
    // balanced fit w' vanishes, and the terms in s with it.
    CERTIFICATE_INLINE M gap_bound(const Trajectory& t, const PassValues& v, const V& delta, V& theta_error,
                                   V* eta_error) {
        // Δη of a cell is |x|1 D (step 2): |x|1 δ + 4u Σ x |θE| + 4u Σ x |θS|
        // <= |x|1 (δ (1 + 4u) + 8u ||θS||), taken with twice the roundings.
        const V D = delta * (1.0 + 8.0 * U) + 16.0 * U * v.theta_max;
        V reach = splat(0.0);  // largest |η| + Δη of a cell that occurs
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V error = NORMS.x_norm[c] * D;
            if (eta_error) eta_error[c] = error;
            reach = max(reach, select(t.occurs[c], v.eta_abs[c] + error, splat(0.0)));
        }
        M ok = reach <= ETA_LIMIT;  // cleared for NaN too
        if (W == 1 && none(ok)) return ok;

        const V F = 2.0 * (t.n + 64.0) * U;  // a sequential sum of n terms and the moments' 12u
        const V P = v.p_error;
        const V theta_e = v.theta_max + delta;  // >= ||θE||∞
        // Per unit of the scales: the per-sample errors of E's and S's w and
        // z (step 2) through the sums (1 + F), the sums' own roundings (F
        // times the magnitudes), and the η chains through w' and z'.
        const V e_w_error = E_W_ROUNDINGS * U * (1.0 + F) + W_MAX * F;
        const V e_w_chain = W_THROUGH_CHAIN * U * theta_e * (1.0 + F);
        const V s_w_error = (S_W_PER_P * P + S_W_ROUNDINGS * U) * (1.0 + F) + W_MAX * F;
        const V s_w_chain = W_THROUGH_CHAIN * U * v.theta_max * (1.0 + F);
        const V z_sum_error = F * (Z_MAX_PER_ETA * reach + Z_MAX_AT_ZERO);
        const V e_z_error = E_Z_ROUNDINGS * U * (reach + 1.0) * (1.0 + F) + z_sum_error;
        const V e_z_chain = Z_THROUGH_CHAIN * U * theta_e * (1.0 + F);
        const V s_z_error = (reach + 1.0) * (S_Z_PER_P * P + S_Z_ROUNDINGS * U) * (1.0 + F) + z_sum_error;
        const V s_z_chain = Z_THROUGH_CHAIN * U * v.theta_max * (1.0 + F);
        // E's right-hand side against S's, only to bound ||bE||: z' times
        // Δη <= 16 D, and both roundings.
        const V z_gap = DERIVATIVE_Z * MAX_X_NORM * D + (reach + 1.0) * (Z_GAP_ROUNDINGS * U + S_Z_PER_P * P);
        const V z_gap_unit = z_gap * (1.0 + F) + z_sum_error;
        V through_e[4], through_s[4];
        V delta_a = splat(0.0), delta_b = splat(0.0), max_e = splat(0.0), max_s = splat(0.0);
        // Row by row, the entries of |AE - H(θE)|, |AS - H(θS)| and |AE - AS|
        // summed over the columns (Σ_c N x_r x_c = N x_r |x|1).
        V row_e[4], row_s[4], row_es[4];
        for (int r = 0; r < 4; ++r) {
            const V weight = t.weight_scale[r], curve_weight = t.curve_scale[r], z_weight = t.z_scale[r];
            const V e_matrix_row = weight * e_w_error + curve_weight * e_w_chain;  // ρA's row
            const V s_matrix_row = weight * s_w_error + curve_weight * s_w_chain;  // ρAS's row
            const V e_rhs_row = z_weight * e_z_error + weight * e_z_chain;         // ρb's row
            const V s_rhs_row = z_weight * s_z_error + weight * s_z_chain;         // ρbS's row
            // Σ N x_r |x|1² s and Σ N x_r |x|1 |x·step| s, with the cells'
            // own slopes where they are taken.
            const V global_curve = W_SLOPE_MAX * curve_weight, global_step_curve = W_SLOPE_MAX * v.step_curve[r];
            const V slope_change = delta / (1.0 / W_SLOPE_SLOPE_MAX);  // δ / 8
            const V curve =
                select(v.local_slope, min(global_curve, t.cube_scale[r] * slope_change + v.slope_curve[r]),
                       global_curve);
            const V step_curve =
                select(v.local_slope, min(global_step_curve, v.step_cube[r] * slope_change + v.slope_step[r]),
                       global_step_curve);
            row_e[r] = e_matrix_row;
            row_s[r] = s_matrix_row;
            row_es[r] = e_matrix_row + s_matrix_row + delta * curve;  // ΔA's row
            delta_a = max(delta_a, row_es[r]);
            delta_b = max(delta_b, z_weight * z_gap_unit);
            // [1] (AE - H̄) d, [2] (AS - AE) applied to the step (the
            // roundings' share plus Σ N Δw x (x·step), Δw <= |x|1 δ s), and
            // [3] E's roundings.
            through_e[r] = (e_matrix_row + 0.5 * delta * curve) * delta + (e_matrix_row + s_matrix_row) * v.step +
                           delta * step_curve + e_rhs_row + e_matrix_row * theta_e;
            through_s[r] = s_rhs_row + s_matrix_row * v.theta_max;  // [4]
            max_e = max(max_e, through_e[r]);
            max_s = max(max_s, through_s[r]);
        }

        // β >= ||AE^-1|| and ζ >= ||AE^-1 - AS^-1||, two ways.
        //
        // Entry by entry: AE = AS (I + K), K = AS^-1 (AE - AS), with
        // |AE - AS| within the per-sample errors of w (E's and S's, and
        // |x|1 δ s between the exact ones) times N x_r x_c, whose rows are
        // row_es: ||K|| <= γ = || |MS| Ê || + α ρ ΔA, and once γ <= 1/2,
        // β = α / (1 - γ) and ||AE^-1 - AS^-1|| = ||AS^-1 (AS - AE) AE^-1||
        // <= γ β. The entries see each cell's own |x|1 where the norm ΔA sees
        // the largest row.
        //
        // In the order of positive definite matrices: the exact H(θE) and
        // H(θS) are Σ N w x x^T with every w > 0, and ln w has slope 1 - 2σ,
        // whose own slope is at most 1/2; so each cell's w(x·θE) is within a
        // factor e^ε' of w(x·θS), ε' = |x|1 δ (l + |x|1 δ / 4) with
        // l >= |1 - 2σ| at x·θS, and e^-ε' H(θS) <= H(θE) <= e^ε' H(θS). Then
        // H(θS)^-1/2 H(θE) H(θS)^-1/2 has its eigenvalues in [e^-ε', e^ε'],
        // its inverse differs from I by at most ε = e^ε' - 1 in the 2-norm,
        // and ||H(θE)^-1 - H(θS)^-1||2 <= ε ||H(θS)^-1||2. For symmetric
        // 4 x 4 matrices ||.||2 <= ||.||∞ <= 2 ||.||2, so in the ∞-norm that
        // is 2 ε α1, with α1 >= ||H(θS)^-1||∞. The roundings are taken entry
        // by entry on both sides of it:
        //   H(θS) = AS (I + K1), ||K1|| <= γ1 = || |MS| ÊS || + α ρ ||ÊS||:
        //     α1 = α / (1 - γ1), ||H(θS)^-1 - AS^-1|| <= γ1 α1;
        //   ||H(θE)^-1|| <= α1 (1 + 2ε), ||H(θE)^-1 - MS|| <= κ = (2ε + γ1) α1 + α ρ;
        //   AE = H(θE) (I + K3), ||K3|| <= γ3 = || |MS| ÊE || + κ ||ÊE||:
        //     β = α1 (1 + 2ε) / (1 - γ3), ||AE^-1 - H(θE)^-1|| <= γ3 β;
        //   ζ = γ3 β + 2 ε α1 + γ1 α1.
        // No ratio of weights depends on the design's conditioning, which the
        // entrywise way pays for through |MS| Σ N x x^T |x|1.
        const V alpha = v.alpha;
        const V huge = splat(HUGE_VAL);
        const V gamma = through_abs_ms(v, row_es) + alpha * v.rho * delta_a;
        const M entrywise = gamma <= RESIDUAL_LIMIT;
        const V entry_beta = alpha / (1.0 - gamma);
        V beta = select(entrywise, entry_beta, huge);
        V zeta = select(entrywise, gamma * entry_beta, huge);
        // The second way only where the first fails (where the first holds,
        // β is within a factor 2 of α and ζ enters only against
        // second-order terms), and only near a balanced fit: where w' is far
        // from 0, ln w moves at first order in δ too and the second way
        // seldom holds where the first fails.
        const M second_way = ok & and_not(v.local_slope, beta < huge);
        if (any(second_way)) {
            V max_row_e = splat(0.0), max_row_s = splat(0.0), log_ratio = splat(0.0);
            for (int r = 0; r < 4; ++r) {
                max_row_e = max(max_row_e, row_e[r]);
                max_row_s = max(max_row_s, row_s[r]);
            }
            for (int cell = 0; cell < AIC_CELLS; ++cell) {
                const V shift = NORMS.x_norm[cell] * D;  // >= |x|1 δ
                const V ratio = max(log_ratio, shift * (v.log_slope[cell] + LOG_W_SLOPE_SLOPE * shift));
                log_ratio = select(t.occurs[cell], ratio, log_ratio);
            }
            const V gamma_1 = through_abs_ms(v, row_s) + alpha * v.rho * max_row_s;
            const M first_holds = second_way & (gamma_1 <= RESIDUAL_LIMIT);
            if (any(first_holds)) {
                // expm1 within 2u, and the few roundings of log_ratio.
                const V scaled = log_ratio * (1.0 + 8.0 * U);
                double expm1s[W];
                for (int l = 0; l < W; ++l) expm1s[l] = lane(first_holds, l) ? std::expm1(lane(scaled, l)) : 0.0;
                const V epsilon = load(expm1s) * (1.0 + 4.0 * U);
                const V alpha_1 = alpha / (1.0 - gamma_1);
                const V kappa = (2.0 * epsilon + gamma_1) * alpha_1 + alpha * v.rho;
                const V gamma_3 = through_abs_ms(v, row_e) + kappa * max_row_e;
                const M third_holds = first_holds & (gamma_3 <= RESIDUAL_LIMIT);
                const V second_beta = OWN_ROUNDINGS * alpha_1 * (1.0 + 2.0 * epsilon) / (1.0 - gamma_3);
                const V second_zeta = OWN_ROUNDINGS * (gamma_3 * second_beta + (2.0 * epsilon + gamma_1) * alpha_1);
                beta = select(third_holds, second_beta, beta);
                zeta = select(third_holds, second_zeta, zeta);
            }
        }
        ok &= (beta < huge) & (zeta < huge);  // cleared for NaN too
        const V norm_ae = v.norm_as + delta_a;
        ok &= LU_RESIDUAL * norm_ae * beta <= RESIDUAL_LIMIT;
        const V norm_me = 2.0 * beta;
        const V c = LU_RESIDUAL * norm_ae * norm_me;  // >= ||AE ME - I||
        const V norm_be = v.norm_bs + delta_b;
        // |MS| applied to the rows of [1] to [4].
        V through_ms = splat(0.0);
        for (int k = 0; k < 4; ++k) {
            V row = splat(0.0);
            for (int r = 0; r < 4; ++r) row += v.ms_abs[r * 4 + k] * (through_e[r] + through_s[r]);
            through_ms = max(through_ms, row);
        }
        const V e_beyond_ms = (zeta + alpha * v.rho) * max_e;                          // [1]-[3] through AE^-1 - MS
        const V s_beyond_ms = alpha * v.rho * max_s;                                   // [4] through AS^-1 - MS
        const V lu_term = beta * c * norm_be;                                          // [5]
        const V cofactor_term = alpha * v.rho * v.norm_bs;                             // [6]
        const V product_term = 8.0 * U * (norm_me * norm_be + v.norm_ms * v.norm_bs);  // [7]
        theta_error = OWN_ROUNDINGS * (OWN_ROUNDINGS * through_ms + e_beyond_ms + s_beyond_ms + lu_term +
                                       cofactor_term + product_term);
        return ok & finite(theta_error);
    }

    // The remaining passes at once. If for every θE within R of the pass's
    // start θS the next coefficients are within δ'(R) of S's next θS', and
    // |θS' - θS| + δ'(R) <= R, then the pass maps the ball of radius R
    // around θS into itself: a fit that starts a pass in the ball starts
    // every later pass in it, whatever its stop decisions, and every η it
    // meets is within the Δη of R, below the limit. The radius tried is
    // twice the step and gap of the pass; a ball that holds is a contraction
    // that has all but converged.
    CERTIFICATE_INLINE M ball_holds(const Trajectory& t, const PassValues& v, const V& gap, V& radius,
                                    V* eta_error) {
        V step = splat(0.0);
        for (int r = 0; r < AIC_THETA_SIZE; ++r) step = max(step, abs(v.theta_next[r] - t.theta[r]));
        step *= 1.0 + 4.0 * U;
        radius = max(t.theta_error, 2.0 * (step + gap));
        V gap_in_ball = splat(0.0);
        const M ok = gap_bound(t, v, radius, gap_in_ball, eta_error);
        return ok & (step + gap_in_ball <= radius);
    }

    // The first pass with S's cofactor inverse of the exact first-pass
    // matrix A (the fit's sums are exact, so AE = AS = A and ΔA = 0):
    // θE = fl(ME b) and θS = fl(MS b) differ by at most
    // (β c + α ρ) ||b|| + 8u (||ME|| + ||MS||) ||b|| (step 4 with β = α).
    // Writes θS, δ and the error of the coefficient sum; the mask is cleared
    // where the inverse is not safely bounded, and the fit's own is taken.
    CERTIFICATE_INLINE M bounded_first_pass(const V sums[AIC_LANES], Trajectory& t, FirstPassInverse<V>& inverse) {
        V a[16];
        V* const m = inverse.m;
        aic_pass_matrix<V>(sums, a);
        M ok = cofactor_inverse(a, m);
        const V* b = sums + XTZ_0;
        aic_theta_from_inverse<V>(m, b, t.theta);
        const V residual = inverse_residual(a, m);
        const V norm_a = norm_inf(a), norm_m = norm_inf(m);
        const V rho = residual + 16.0 * U * norm_a * norm_m;
        ok &= rho <= RESIDUAL_LIMIT;
        const V alpha = norm_m / (1.0 - rho);
        ok &= LU_RESIDUAL * norm_a * alpha <= RESIDUAL_LIMIT;
        const V norm_me = 2.0 * alpha;
        const V c = LU_RESIDUAL * norm_a * norm_me;
        V norm_b = splat(0.0);
        for (int r = 0; r < 4; ++r) norm_b = max(norm_b, abs(b[r]));
        t.theta_error =
            OWN_ROUNDINGS * ((alpha * c + alpha * rho) * norm_b + 8.0 * U * (norm_me + norm_m) * norm_b);
        inverse.alpha = alpha;
        inverse.rho = rho;
        inverse.norm_a = norm_a;
        inverse.norm_m = norm_m;
        // θS = fl(MS b) against A0^-1 b: MS within α ρ of A0^-1, and the
        // product's chain within 8u |MS| |b|.
        inverse.exact_gap = OWN_ROUNDINGS * (alpha * rho + 8.0 * U * norm_m) * norm_b;
        coefficient_sum(t.theta, t.coefficient_sum);
        t.sum_error = 1.001 * (4.0 * t.theta_error + 16.0 * U * (t.coefficient_sum + 4.0 * t.theta_error));
        return ok & finite(t.theta_error) & finite(t.coefficient_sum);
    }

    // The sums of the first pass, from θ = 0: w = 1/4 and z = y - 1/2 in
    // every cell, so they are a quarter of the moments of the cell counts
    // and half those of cases minus controls. These are integers below 2^53
    // and their products by the codes' powers and their sums are exact, as
    // the fit's integer sums are (aic_first_pass_sums); no partial sum is
    // -0.0 (a zero difference is +0.0 and every factor is positive), so the
    // lanes hold the same doubles.
    CERTIFICATE_INLINE void first_pass_sums(const Trajectory& t, V sums[AIC_LANES]) {
        V signed_counts[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) signed_counts[c] = t.n1[c] - t.n0[c];
        V moments[3][3], signed_moments[3][3];
        cell_moments<2>(t.total, moments);
        cell_moments<1>(signed_counts, signed_moments);
        constexpr int LANE_ROW[12] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
        constexpr int LANE_COLUMN[12] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3};
        constexpr AicLane LANE[12] = {XTWX_00, XTWX_01, XTWX_02, XTWX_03, XTWX_11, XTWX_12,
                                      XTWX_13, XTWX_22, XTWX_23, XTWX_31, XTWX_32, XTWX_33};
        for (int k = 0; k < 12; ++k) {
            const int r = LANE_ROW[k], c = LANE_COLUMN[k];
            sums[LANE[k]] = moments[POWER_1[r] + POWER_1[c]][POWER_2[r] + POWER_2[c]] * 0.25;
        }
        for (int r = 0; r < 4; ++r) sums[XTZ_0 + r] = signed_moments[POWER_1[r]][POWER_2[r]] * 0.5;
    }

    // Whether the first pass alone settles the question of a NaN
    // (aic_contraction.h), and with `bound` its bound of the AIC; not
    // where its bounded inverse fails.
    CERTIFICATE_INLINE M first_pass_settles(Trajectory& t, AicFromBelowOf<V>* bound = nullptr) {
        // The fit's first pass has A0 and b0 exactly only where exp(0)
        // gives p = 1/2 (aic_first_pass_sums), as it always does in IEEE.
        static const bool exact_start = std::exp(0.0) / (std::exp(0.0) + 1) == 0.5;
        if (!exact_start) return mask(false);
        V sums[AIC_LANES];
        first_pass_sums(t, sums);
        FirstPassInverse<V> inverse;
        const M bounded = bounded_first_pass(sums, t, inverse);
        if (none(bounded)) return bounded;
        return bounded & AicContraction<W>::settles(t.total, t.occurs, t.n, t.z_scale, sums + XTZ_0, t.theta,
                                                     t.theta_error, inverse, bound);
    }

    // Whether the first pass alone bounds the exact AIC above `threshold`
    // (aic_contraction.h, step 7): it is then not NaN and greater.
    CERTIFICATE_INLINE M first_pass_exceeds(Trajectory& t, const V& threshold) {
        AicFromBelowOf<V> bound{t.n0, t.n1, splat(0.0)};
        return first_pass_settles(t, &bound) & (bound.aic > threshold);
    }

    // Step 6: the change of the coefficient sum from `previous_sum` to that
    // of `theta_next`, and the margin within which E's change lies of it.
    CERTIFICATE_INLINE V change_margin(const V theta_next[4], const V& previous_sum, const V& previous_error,
                                       const V& theta_error, V& next_sum, V& change, V& sum_error) {
        coefficient_sum(theta_next, next_sum);
        change = abs(next_sum - previous_sum);
        sum_error = 4.0 * theta_error + 16.0 * U * (next_sum + 4.0 * theta_error);
        return 1.001 * (sum_error + previous_error) + 4.0 * U * (change + 1.0);
    }

    // The question of a NaN (aic_trajectory_is_finite): the mask holds
    // where no pass of the fit meets one. The first pass takes the bounded
    // inverse, or where that fails or `exact_first_pass` asks, the fit's own.
    //
    // A ball that holds settles a lane at once. It is tried with the global
    // slope of w first, which settles most pairs, and again with the cells'
    // own where that fails and they are taken; the gap bound then takes the
    // cells' own wherever they are taken. A lane whose ball held with the
    // global slope would have held with the cells' own too: each cell's
    // slope term is the smaller of the two, and every bound after it is a
    // sum and product of terms that are not negative (and a quotient by one
    // minus such a sum), all rounded monotonically. So the verdict does not
    // depend on which lanes share a batch.
    CERTIFICATE_INLINE M trajectory_is_finite(Trajectory& t, bool exact_first_pass) {
        // The fit's first pass holds its exact sums only where exp(0) gives
        // p = 1/2, as aic_first_pass_sums checks; it always does in IEEE.
        static const bool exact_start = std::exp(0.0) / (std::exp(0.0) + 1) == 0.5;
        M active = mask(exact_start), certified = mask(false);
        V sums[AIC_LANES];
        first_pass_sums(t, sums);
        FirstPassInverse<V> inverse;
        const M bounded = exact_first_pass ? mask(false) : bounded_first_pass(sums, t, inverse);
        certified |= active & bounded & (t.coefficient_sum + t.sum_error <= AIC_CONVERGENCE_THRESHOLD);
        active = and_not(active, certified);
        // Near a balanced fit the first pass alone settles it
        // (aic_contraction.h).
        const M contracts = active & bounded;
        if (any(contracts)) {
            certified |= contracts & AicContraction<W>::settles(t.total, t.occurs, t.n, t.z_scale, sums + XTZ_0,
                                                                t.theta, t.theta_error, inverse);
            active = and_not(active, certified);
            if (none(active)) return certified;
        }
        start_passes(t);
        // Where the bounded inverse fails, the fit's own takes the first
        // pass; whether or not the fit stops after a bounded first pass, it
        // meets no NaN so far, and the passes below follow it on.
        for (int l = 0; l < W; ++l) {
            if (!lane(active, l) || lane(bounded, l)) continue;
            double lane_sums[AIC_LANES], theta[AIC_THETA_SIZE] = {0.0, 0.0, 0.0, 0.0};
            for (int i = 0; i < AIC_LANES; ++i) lane_sums[i] = lane(sums[i], l);
            aic_newton_step(lane_sums, theta);
            for (int r = 0; r < AIC_THETA_SIZE; ++r) set_lane(t.theta[r], l, theta[r]);
            const double first_change = aic_coefficient_sum(theta);  // |sum - 0.0|, exact
            set_lane(t.coefficient_sum, l, first_change);
            set_lane(t.theta_error, l, 0.0);
            set_lane(t.sum_error, l, 0.0);
            if (!(first_change > AIC_CONVERGENCE_THRESHOLD)) {
                set_lane(certified, l, true);
                set_lane(active, l, false);
            }
        }

        for (int passes = 1; any(active); ++passes) {
            active &= finite(t.coefficient_sum);
            PassValues v;
            active &= s_pass(t, v);
            if (none(active)) break;
            V radius;
            M holds = active & ball_holds(t, v, t.theta_error, radius, nullptr);
            // The ball again with the cells' own slopes, where they are
            // taken, for the lanes where it failed with the global one.
            const M local = add_local_slopes(t, v, and_not(active, holds));
            if (any(local)) holds |= local & ball_holds(t, v, t.theta_error, radius, nullptr);
            certified |= holds;
            active = and_not(active, holds);
            if (none(active)) break;
            // A lane whose slopes could not be made local keeps the global
            // ones; a second try with them would ask the same question.
            V theta_error = splat(0.0);
            active &= gap_bound(t, v, t.theta_error, theta_error, nullptr);
            V next_sum, change, sum_error;
            const V margin =
                change_margin(v.theta_next, t.coefficient_sum, t.sum_error, theta_error, next_sum, change, sum_error);
            active &= finite(change);
            // Not certain either way: going on covers both branches, since a
            // fit that stops here has finite values.
            const M stops =
                passes + 1 >= AIC_PASS_LIMIT ? active : active & (change + margin <= AIC_CONVERGENCE_THRESHOLD);
            for (int r = 0; r < AIC_THETA_SIZE; ++r) t.theta[r] = v.theta_next[r];
            t.coefficient_sum = next_sum;
            t.theta_error = theta_error;
            t.sum_error = sum_error;
            certified |= stops;
            active = and_not(active, stops);
        }
        return certified;
    }
};

}  // namespace aic_certificate
