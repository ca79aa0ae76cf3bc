// The finiteness trajectory of aic_bound.cpp, one count table per lane.
//
// The argument, its margins and the order of every operation are those of
// certify_trajectory(..., Question::finiteness) there; this file only runs
// them side by side. A lane follows the one-table code's branches through
// masks: where that code returns, the lane's verdict is fixed and the lane is
// carried along without effect until every lane has one. Each value is
// formed by the same operations on the same operands as in the one-table
// code, so it has the same bits: comparisons and selections stand for
// std::max, std::min and the branches (a < b ? b : a is std::max(a, b),
// NaN included), magnitudes are taken by clearing the sign bit as fabs does,
// and exp, expm1 and the fit's own inverse are called lane by lane. Two
// places take another way to the same values or the same verdict, each
// argued where it is: the first pass's sums, and the order in which the
// two slopes of w are tried for the ball.
//
// GCC's vector types hold the lanes; the twins differ only in the width and
// the instruction set. Every helper is inlined into its twin and takes its
// vectors by reference, so no vector crosses a call.

#include "stats/aic_finite_lanes.h"

#include <cmath>
#include <cstring>

#include "stats/aic_bound.h"
#include "stats/aic_cell_terms.h"
#include "stats/aic_pass.h"
#include "stats/cofactor_inverse4.h"

// The helpers return vectors by value, which would change the ABI of a call
// between code built with and without AVX; none is ever called, since all are
// forced inline into their twin. Nothing else may take or return a vector
// here: a lambda, say, can be left out of line (clang does so under the
// sanitizers), built for the baseline processor, and its vector then comes
// back garbled. The twins' test against the one-table verdicts catches that.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using namespace aic_cell_terms;

#define LANES_INLINE [[gnu::always_inline]] static inline

// W doubles, and W masks of all ones or all zeros as comparisons give them.
template <int W>
struct LaneTypes {
    typedef double V __attribute__((vector_size(8 * W)));
    typedef long M __attribute__((vector_size(8 * W)));
};

template <int W>
struct FiniteLanes {
    using V = typename LaneTypes<W>::V;
    using M = typename LaneTypes<W>::M;

    LANES_INLINE V splat(double value) {
        V v = {};
        for (int l = 0; l < W; ++l) v[l] = value;
        return v;
    }
    LANES_INLINE V load(const double lane[W]) {
        V v;
        std::memcpy(&v, lane, sizeof v);
        return v;
    }
    LANES_INLINE V abs(const V& x) { return (V)((M)x & 0x7fffffffffffffffL); }
    LANES_INLINE V max(const V& a, const V& b) { return a < b ? b : a; }  // std::max(a, b)
    LANES_INLINE V min(const V& a, const V& b) { return b < a ? b : a; }  // std::min(a, b)
    LANES_INLINE M finite(const V& x) { return abs(x) < HUGE_VAL; }      // std::isfinite
    LANES_INLINE bool any(const M& m) {
        for (int l = 0; l < W; ++l)
            if (m[l]) return true;
        return false;
    }

    struct Trajectory {
        V n0[AIC_CELLS], n1[AIC_CELLS], total[AIC_CELLS];
        M occurs[AIC_CELLS];
        V n;
        V weight_scale[4], curve_scale[4], cube_scale[4], z_scale[4];
        V theta[AIC_THETA_SIZE];
        V theta_error, coefficient_sum, sum_error;
        V eta[AIC_CELLS], exp_eta[AIC_CELLS];
        V exp_error;
    };

    struct PassValues {
        V theta_next[AIC_THETA_SIZE];
        V ms_abs[16];
        V theta_max, eta_abs[AIC_CELLS], p_error;
        V norm_as, norm_ms, norm_bs, rho, alpha, gradient, step;
        V step_curve[4], slope_curve[4], slope_step[4], step_cube[4];
        M local_slope;
        V step_along[AIC_CELLS], log_slope[AIC_CELLS];
        V p[AIC_CELLS], w[AIC_CELLS];  // S's p and w of the pass, as computed
    };

    LANES_INLINE V norm_inf(const V m[16]) {
        V best = splat(0.0);
        for (int r = 0; r < 4; ++r) {
            V row = splat(0.0);
            for (int c = 0; c < 4; ++c) row += abs(m[c * 4 + r]);
            best = max(best, row);
        }
        return best;
    }

    // ||A M - I||∞, every product added in the order of the one-table code.
    LANES_INLINE V inverse_residual(const V a[16], const V m[16]) {
        V row_sums[4] = {splat(0.0), splat(0.0), splat(0.0), splat(0.0)};
        for (int c = 0; c < 4; ++c) {
            V column[4] = {splat(0.0), splat(0.0), splat(0.0), splat(0.0)};
            for (int k = 0; k < 4; ++k)
                for (int r = 0; r < 4; ++r) column[r] += a[k * 4 + r] * m[c * 4 + k];
            column[c] -= 1.0;
            for (int r = 0; r < 4; ++r) row_sums[r] += abs(column[r]);
        }
        return max(max(row_sums[0], row_sums[1]), max(row_sums[2], row_sums[3]));
    }

    LANES_INLINE void theta_from_inverse(const V inverse[16], const V e[4], V theta[4]) {
        for (int r = 0; r < 4; ++r) {
            V value = splat(0.0);
            for (int c = 0; c < 4; ++c) value = inverse[c * 4 + r] * e[c] + value;
            theta[r] = value;
        }
    }

    LANES_INLINE void coefficient_sum(const V theta[4], V& sum) {
        sum = splat(0.0);
        for (int r = 0; r < 4; ++r) sum = abs(theta[r]) + sum;
    }

    // The cofactor inverse; the mask holds where the determinant is a
    // positive finite number.
    LANES_INLINE M cofactor_inverse(const V a[16], V m[16]) {
        V det;
        cofactor_inverse_4x4<V>(a, m, det);
        return (det > 0.0) & (det < HUGE_VAL);
    }

    template <int ORDER>
    LANES_INLINE void weigh(const V* v, V out[3]) {
        out[0] = (v[0] + v[1]) + (v[2] + v[3]);
        out[1] = 3.0 * v[0] + (v[2] + 2.0 * v[3]);
        if (ORDER == 2) out[2] = 9.0 * v[0] + (v[2] + 4.0 * v[3]);
    }

    template <int ORDER>
    LANES_INLINE void cell_moments(const V value[AIC_CELLS], V moments[3][3]) {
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

    // S's pass: the mask holds where the one-table s_pass returns true.
    LANES_INLINE M s_pass(Trajectory& t, PassValues& v) {
        v.theta_max = splat(0.0);
        for (int j = 0; j < 4; ++j) v.theta_max = max(v.theta_max, abs(t.theta[j]));
        V eta_max = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            V eta = splat(0.0);
            eta = CODE_POWER[0][0] * t.theta[0] + eta;
            eta = CODE_POWER[1][c >> 2] * t.theta[1] + eta;
            eta = CODE_POWER[1][c & 3] * t.theta[2] + eta;
            eta = CODE_POWER[1][c >> 2] * CODE_POWER[1][c & 3] * t.theta[3] + eta;
            t.eta[c] = t.occurs[c] ? eta : splat(0.0);
            v.eta_abs[c] = abs(t.eta[c]);
            eta_max = max(eta_max, v.eta_abs[c]);
        }
        M ok = eta_max <= ETA_LIMIT;
        const V spread = abs(t.theta[0]) + 3.0 * abs(t.theta[1]) + 3.0 * abs(t.theta[2]) + 9.0 * abs(t.theta[3]);
        const M by_powers = spread <= ETA_LIMIT;
        V e[4];
        for (int j = 0; j < 4; ++j) {
            double lane[W];
            for (int l = 0; l < W; ++l) lane[l] = by_powers[l] ? std::exp(t.theta[j][l]) : 1.0;
            e[j] = load(lane);
        }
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
            if (!by_powers[l])
                for (int c = 0; c < AIC_CELLS; ++c) t.exp_eta[c][l] = std::exp(t.eta[c][l]);
        t.exp_error = by_powers ? 64.0 * U + 4.01 * U * spread : splat(2.0 * U);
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
            nr[c] = t.n1[c] - t.total[c] * p;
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
            gradient[r] = g_moments[POWER_1[r]][POWER_2[r]];
            gradient_error = max(gradient_error, t.z_scale[r] * (v.p_error + 40.0 * U) +
                                                     t.weight_scale[r] * 2.0 * U * v.theta_max);
            v.gradient = max(v.gradient, abs(gradient[r]));
        }
        v.gradient += gradient_error;

        V ms[16];
        ok &= cofactor_inverse(as, ms);
        theta_from_inverse(ms, b, v.theta_next);
        const V residual = inverse_residual(as, ms);
        v.norm_as = norm_inf(as);
        v.norm_ms = norm_inf(ms);
        for (int i = 0; i < 16; ++i) v.ms_abs[i] = abs(ms[i]);
        v.rho = residual + 16.0 * U * v.norm_as * v.norm_ms;
        ok &= v.rho <= 0.5;
        v.alpha = v.norm_ms / (1.0 - v.rho);
        v.norm_bs = splat(0.0);
        for (int r = 0; r < 4; ++r) v.norm_bs = max(v.norm_bs, abs(b[r]));
        V step[4];
        theta_from_inverse(ms, gradient, step);
        V step_max = splat(0.0);
        for (int r = 0; r < 4; ++r) step_max = max(step_max, abs(step[r]));
        const V step_error =
            4.0 * U * step_max + v.norm_ms * (gradient_error + 8.0 * U * v.gradient) + v.alpha * v.rho * v.gradient;
        v.step = step_max + step_error;
        for (int r = 0; r < 4; ++r) v.step_curve[r] = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            V along = splat(0.0);
            for (int j = 0; j < 4; ++j) along += NORMS.x[j][c] * step[j];
            const V bound = abs(along) * (1.0 + 8.0 * U) + NORMS.x_norm[c] * step_error;
            v.step_along[c] = t.occurs[c] ? bound : splat(0.0);
            for (int r = 0; r < 4; ++r) {
                const V added = v.step_curve[r] + t.total[c] * NORMS.x_row[r][c] * bound;
                v.step_curve[r] = t.occurs[c] ? added : v.step_curve[r];
            }
        }
        for (int r = 0; r < 4; ++r) v.step_curve[r] *= 1.0 + 64.0 * U;
        v.local_slope = splat(0.0) != splat(0.0);
        for (int r = 0; r < 4; ++r) {
            v.slope_curve[r] = splat(0.0);
            v.slope_step[r] = splat(0.0);
            v.step_cube[r] = splat(0.0);
        }
        return ok & finite(v.step) & finite(v.norm_bs);
    }

    // The cells' own slopes for the lanes of `wanted` that do not have them
    // yet; the mask holds where the one-table add_local_slopes returns true.
    LANES_INLINE M add_local_slopes(const Trajectory& t, PassValues& v, const M& wanted) {
        V w_slope[AIC_CELLS], steepest = splat(0.0);
        const V theta_max = v.theta_max, p_error = v.p_error;  // held in registers across the stores
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V p = v.p[c], w = v.w[c];
            const V chain = U * NORMS.x_norm[c] * theta_max;
            const V tilt = abs(1.0 - 2.0 * p);
            v.log_slope[c] = tilt * (1.0 + 8.0 * U) + 2.0 * p_error + 4.0 * chain + 2.0 * U;
            w_slope[c] = w * tilt * (1.0 + 8.0 * U) + p_error + 2.0 * chain + U;
            steepest += t.total[c] * w_slope[c];
        }
        const M added = wanted & ~v.local_slope & (steepest < 0.05 * t.n);
        if (!any(added)) return added;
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
            v.slope_step[r] = added ? slope_step[r] * (1.0 + 64.0 * U) : v.slope_step[r];
            v.step_cube[r] = added ? step_cube[r] * (1.0 + 64.0 * U) : v.step_cube[r];
            v.slope_curve[r] = added ? slope_curve[r] * (1.0 + 64.0 * U) : v.slope_curve[r];
        }
        v.local_slope |= added;
        return added;
    }

    LANES_INLINE V through_abs_ms(const PassValues& v, const V rows[4]) {
        V best = splat(0.0);
        for (int k = 0; k < 4; ++k) {
            V row = splat(0.0);
            for (int r = 0; r < 4; ++r) row += v.ms_abs[r * 4 + k] * rows[r];
            best = max(best, row);
        }
        return 1.0001 * best;
    }

    // The gap bound: the mask holds where the one-table gap_bound returns
    // true, with δ' in theta_error.
    LANES_INLINE M gap_bound(const Trajectory& t, const PassValues& v, const V& delta, V& theta_error) {
        const V D = delta * (1.0 + 8.0 * U) + 16.0 * U * v.theta_max;
        V reach = splat(0.0);
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V error = NORMS.x_norm[c] * D;
            reach = max(reach, t.occurs[c] ? v.eta_abs[c] + error : splat(0.0));
        }
        M ok = reach <= ETA_LIMIT;

        const V F = 2.0 * (t.n + 64.0) * U;
        const V P = v.p_error;
        const V theta_e = v.theta_max + delta;
        const V e_weight = 16.0 * U * (1.0 + F) + 0.26 * F, e_weight_curve = 0.8 * U * theta_e * (1.0 + F);
        const V s_weight = (2.2 * P + 2.0 * U) * (1.0 + F) + 0.26 * F,
                s_weight_curve = 0.8 * U * v.theta_max * (1.0 + F);
        const V sum_z = F * (0.26 * reach + 1.01);
        const V e_z = 20.0 * U * (reach + 1.0) * (1.0 + F) + sum_z, e_z_weight = 1.28 * U * theta_e * (1.0 + F);
        const V s_z = (reach + 1.0) * (3.0 * P + 3.0 * U) * (1.0 + F) + sum_z,
                s_z_weight = 1.28 * U * v.theta_max * (1.0 + F);
        const V dz = DERIVATIVE_Z * 16.0 * D + (reach + 1.0) * (22.0 * U + 3.0 * P);
        const V z_unit = dz * (1.0 + F) + sum_z;
        V through_e[4], through_s[4];
        V delta_a = splat(0.0), delta_b = splat(0.0), max_e = splat(0.0), max_s = splat(0.0);
        V row_e[4], row_s[4], row_es[4];
        for (int r = 0; r < 4; ++r) {
            const V ws = t.weight_scale[r], cs = t.curve_scale[r], zs = t.z_scale[r];
            const V ra = ws * e_weight + cs * e_weight_curve, ras = ws * s_weight + cs * s_weight_curve;
            const V rb = zs * e_z + ws * e_z_weight, rbs = zs * s_z + ws * s_z_weight;
            const V curve = v.local_slope ? min(0.1 * cs, t.cube_scale[r] * (delta / 8.0) + v.slope_curve[r])
                                          : 0.1 * cs;
            const V step_curve = v.local_slope
                                     ? min(0.1 * v.step_curve[r], v.step_cube[r] * (delta / 8.0) + v.slope_step[r])
                                     : 0.1 * v.step_curve[r];
            row_e[r] = ra;
            row_s[r] = ras;
            row_es[r] = ra + ras + delta * curve;
            delta_a = max(delta_a, row_es[r]);
            delta_b = max(delta_b, zs * z_unit);
            through_e[r] = (ra + 0.5 * delta * curve) * delta + (ra + ras) * v.step + delta * step_curve + rb +
                           ra * theta_e;
            through_s[r] = rbs + ras * v.theta_max;
            max_e = max(max_e, through_e[r]);
            max_s = max(max_s, through_s[r]);
        }

        const V alpha = v.alpha;
        const V huge = splat(HUGE_VAL);
        const V gamma = through_abs_ms(v, row_es) + alpha * v.rho * delta_a;
        const M entrywise = gamma <= 0.5;
        const V entry_beta = alpha / (1.0 - gamma);
        V beta = entrywise ? entry_beta : huge;
        V zeta = entrywise ? gamma * entry_beta : huge;
        const M second_way = ok & ~(beta < huge) & v.local_slope;
        if (any(second_way)) {
            V max_row_e = splat(0.0), max_row_s = splat(0.0), log_ratio = splat(0.0);
            for (int r = 0; r < 4; ++r) {
                max_row_e = max(max_row_e, row_e[r]);
                max_row_s = max(max_row_s, row_s[r]);
            }
            for (int cell = 0; cell < AIC_CELLS; ++cell) {
                const V shift = NORMS.x_norm[cell] * D;
                const V ratio = max(log_ratio, shift * (v.log_slope[cell] + 0.25 * shift));
                log_ratio = t.occurs[cell] ? ratio : log_ratio;
            }
            const V gamma_1 = through_abs_ms(v, row_s) + alpha * v.rho * max_row_s;
            const M first_holds = second_way & (gamma_1 <= 0.5);
            if (any(first_holds)) {
                const V scaled = log_ratio * (1.0 + 8.0 * U);
                double lane[W];
                for (int l = 0; l < W; ++l) lane[l] = first_holds[l] ? std::expm1(scaled[l]) : 0.0;
                const V epsilon = load(lane) * (1.0 + 4.0 * U);
                const V alpha_1 = alpha / (1.0 - gamma_1);
                const V kappa = (2.0 * epsilon + gamma_1) * alpha_1 + alpha * v.rho;
                const V gamma_3 = through_abs_ms(v, row_e) + kappa * max_row_e;
                const M third_holds = first_holds & (gamma_3 <= 0.5);
                const V second_beta = 1.0001 * alpha_1 * (1.0 + 2.0 * epsilon) / (1.0 - gamma_3);
                const V second_zeta = 1.0001 * (gamma_3 * second_beta + (2.0 * epsilon + gamma_1) * alpha_1);
                beta = third_holds ? second_beta : beta;
                zeta = third_holds ? second_zeta : zeta;
            }
        }
        ok &= (beta < huge) & (zeta < huge);
        const V norm_ae = v.norm_as + delta_a;
        ok &= 0x1p13 * U * norm_ae * beta <= 0.5;
        const V norm_me = 2.0 * beta;
        const V c = 0x1p13 * U * norm_ae * norm_me;
        const V norm_be = v.norm_bs + delta_b;
        V through_ms = splat(0.0);
        for (int k = 0; k < 4; ++k) {
            V row = splat(0.0);
            for (int r = 0; r < 4; ++r) row += v.ms_abs[r * 4 + k] * (through_e[r] + through_s[r]);
            through_ms = max(through_ms, row);
        }
        theta_error = 1.0001 * (1.0001 * through_ms + (zeta + alpha * v.rho) * max_e + alpha * v.rho * max_s +
                                beta * c * norm_be + alpha * v.rho * v.norm_bs +
                                8.0 * U * (norm_me * norm_be + v.norm_ms * v.norm_bs));
        return ok & finite(theta_error);
    }

    LANES_INLINE M ball_holds(const Trajectory& t, const PassValues& v, const V& gap) {
        V step = splat(0.0);
        for (int r = 0; r < AIC_THETA_SIZE; ++r) step = max(step, abs(v.theta_next[r] - t.theta[r]));
        step *= 1.0 + 4.0 * U;
        const V radius = max(t.theta_error, 2.0 * (step + gap));
        V gap_in_ball;
        const M ok = gap_bound(t, v, radius, gap_in_ball);
        return ok & (step + gap_in_ball <= radius);
    }

    // The first pass with the cofactor inverse of the exact first-pass matrix.
    LANES_INLINE M bounded_first_pass(const V sums[AIC_LANES], Trajectory& t) {
        const V a[16] = {
            sums[XTWX_00], sums[XTWX_01], sums[XTWX_02], sums[XTWX_03],
            sums[XTWX_01], sums[XTWX_11], sums[XTWX_12], sums[XTWX_31],
            sums[XTWX_02], sums[XTWX_12], sums[XTWX_22], sums[XTWX_32],
            sums[XTWX_03], sums[XTWX_13], sums[XTWX_23], sums[XTWX_33],
        };
        V m[16];
        M ok = cofactor_inverse(a, m);
        const V* b = sums + XTZ_0;
        theta_from_inverse(m, b, t.theta);
        const V residual = inverse_residual(a, m);
        const V norm_a = norm_inf(a), norm_m = norm_inf(m);
        const V rho = residual + 16.0 * U * norm_a * norm_m;
        ok &= rho <= 0.5;
        const V alpha = norm_m / (1.0 - rho);
        ok &= 0x1p13 * U * norm_a * alpha <= 0.5;
        const V norm_me = 2.0 * alpha;
        const V c = 0x1p13 * U * norm_a * norm_me;
        V norm_b = splat(0.0);
        for (int r = 0; r < 4; ++r) norm_b = max(norm_b, abs(b[r]));
        t.theta_error = 1.0001 * ((alpha * c + alpha * rho) * norm_b + 8.0 * U * (norm_me + norm_m) * norm_b);
        coefficient_sum(t.theta, t.coefficient_sum);
        t.sum_error = 1.001 * (4.0 * t.theta_error + 16.0 * U * (t.coefficient_sum + 4.0 * t.theta_error));
        return ok & finite(t.theta_error) & finite(t.coefficient_sum);
    }

    // The sums of the first pass, from θ = 0: w = 1/4 and z = y - 1/2 in
    // every cell, so they are a quarter of the moments of the cell counts and
    // half those of cases minus controls. These are integers below 2^53 and
    // their products by the codes' powers and their sums are exact, as the
    // fit's integer sums are; no partial sum is -0.0 (a zero difference is
    // +0.0 and every factor is positive), so the lanes hold the same doubles.
    LANES_INLINE void first_pass_sums(const Trajectory& t, V sums[AIC_LANES]) {
        V signed_counts[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) signed_counts[c] = t.n1[c] - t.n0[c];
        V moments[3][3], signed_moments[3][3];
        cell_moments<2>(t.total, moments);
        cell_moments<1>(signed_counts, signed_moments);
        // No lambda here: one that is not inlined would be built for the
        // baseline processor and return its vector by another convention.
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

    // W tables from `counts`; a lane past `count` repeats the first table.
    LANES_INLINE void run(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool verdict[]) {
        Trajectory t;
        for (int c = 0; c < AIC_CELLS; ++c) {
            double controls[W], cases[W];
            for (int l = 0; l < W; ++l) {
                const uint32_t* table = counts[l < count ? l : 0];
                controls[l] = table[c * 2];
                cases[l] = table[c * 2 + 1];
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
        for (int r = 0; r < 4; ++r) {
            V weight = splat(0.0), curve = splat(0.0), cube = splat(0.0), z = splat(0.0);
            for (int c = 0; c < AIC_CELLS; ++c) {
                weight += t.total[c] * NORMS.x_row[r][c];
                curve += t.total[c] * NORMS.x_row[r][c] * NORMS.x_norm[c];
                cube += t.total[c] * NORMS.x_row[r][c] * NORMS.x_norm[c] * NORMS.x_norm[c];
                z += t.total[c] * NORMS.x[r][c];
            }
            t.weight_scale[r] = weight * (1.0 + 0x1p-40);
            t.curve_scale[r] = curve * (1.0 + 0x1p-40);
            t.cube_scale[r] = cube * (1.0 + 0x1p-40);
            t.z_scale[r] = z * (1.0 + 0x1p-40);
        }

        // The fit's first pass holds its exact sums only where exp(0) gives
        // p = 1/2, as the one-table code checks; it always does in IEEE.
        static const bool exact_start = std::exp(0.0) / (std::exp(0.0) + 1) == 0.5;
        M active = splat(exact_start ? 0.0 : 1.0) == splat(0.0), certified = active & ~active;
        V sums[AIC_LANES];
        first_pass_sums(t, sums);
        const M bounded = bounded_first_pass(sums, t);
        certified |= active & bounded & (t.coefficient_sum + t.sum_error <= AIC_CONVERGENCE_THRESHOLD);
        active &= ~certified;
        // Where the bounded inverse fails, the fit's own takes the first pass.
        for (int l = 0; l < W; ++l) {
            if (!active[l] || bounded[l]) continue;
            double lane_sums[AIC_LANES], theta[AIC_THETA_SIZE] = {0.0, 0.0, 0.0, 0.0};
            for (int i = 0; i < AIC_LANES; ++i) lane_sums[i] = sums[i][l];
            aic_newton_step(lane_sums, theta);
            for (int r = 0; r < AIC_THETA_SIZE; ++r) t.theta[r][l] = theta[r];
            t.coefficient_sum[l] = aic_coefficient_sum(theta);
            t.theta_error[l] = 0.0;
            t.sum_error[l] = 0.0;
            if (!(t.coefficient_sum[l] > AIC_CONVERGENCE_THRESHOLD)) {
                certified[l] = -1;
                active[l] = 0;
            }
        }

        for (int passes = 1; any(active); ++passes) {
            active &= finite(t.coefficient_sum);
            PassValues v;
            active &= s_pass(t, v);
            if (!any(active)) break;
            // A ball that holds settles a lane. The one-table code tries it
            // with the global slope of w first and with the cells' own where
            // that fails and they are taken; here a lane takes the cells' own
            // at once where they are taken. The verdict is the same: each
            // cell's slope term is the smaller of the two, and every bound
            // after it is a sum and product of terms that are not negative
            // (and a quotient by one minus such a sum), all rounded
            // monotonically, so a ball that holds with the global slope holds
            // with the cells' own. Lanes in lockstep would otherwise pay for
            // both tries whenever one of them needs the second.
            add_local_slopes(t, v, active);
            const M holds = active & ball_holds(t, v, t.theta_error);
            certified |= holds;
            active &= ~holds;
            if (!any(active)) break;
            // A lane whose slopes could not be made local keeps the global
            // ones; a second try with them would ask the same question.
            V theta_error;
            active &= gap_bound(t, v, t.theta_error, theta_error);
            V next_sum;
            coefficient_sum(v.theta_next, next_sum);
            const V change = abs(next_sum - t.coefficient_sum);
            active &= finite(change);
            const V sum_error = 4.0 * theta_error + 16.0 * U * (next_sum + 4.0 * theta_error);
            const V margin = 1.001 * (sum_error + t.sum_error) + 4.0 * U * (change + 1.0);
            const M stops = passes + 1 >= AIC_PASS_LIMIT ? active : active & (change + margin <= AIC_CONVERGENCE_THRESHOLD);
            for (int r = 0; r < AIC_THETA_SIZE; ++r) t.theta[r] = v.theta_next[r];
            t.coefficient_sum = next_sum;
            t.theta_error = theta_error;
            t.sum_error = sum_error;
            certified |= stops;
            active &= ~stops;
        }
        for (int l = 0; l < W && l < count; ++l) verdict[l] = certified[l] != 0;
    }
};

template <int W>
[[gnu::always_inline]] inline void trajectories_finite(const uint32_t (*counts)[AIC_JOINT_CODES], int count,
                                                       bool finite[]) {
    for (int first = 0; first < count; first += W)
        FiniteLanes<W>::run(counts + first, count - first < W ? count - first : W, finite + first);
}

}  // namespace

void aic_trajectories_finite_portable(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    trajectories_finite<2>(counts, count, finite);
}

__attribute__((target("avx2"))) void aic_trajectories_finite_avx2(const uint32_t (*counts)[AIC_JOINT_CODES],
                                                                   int count, bool finite[]) {
    trajectories_finite<4>(counts, count, finite);
}

// Four lanes here too: with AVX-512's 32 registers and its masks they run
// faster than with AVX2, and faster than eight lanes to a register on
// processors that split 512-bit operations in two, where eight lanes only
// double the registers spilled and the passes run for the slowest lane.
__attribute__((target("avx512f"))) void aic_trajectories_finite_avx512(const uint32_t (*counts)[AIC_JOINT_CODES],
                                                                       int count, bool finite[]) {
    trajectories_finite<4>(counts, count, finite);
}

AicFiniteBatch aic_trajectories_finite_for(const CpuFeatures& features) {
    if (features.avx512f) return aic_trajectories_finite_avx512;
    if (features.avx2) return aic_trajectories_finite_avx2;
    return aic_trajectories_finite_portable;
}

void aic_trajectories_finite(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    static const AicFiniteBatch chosen = aic_trajectories_finite_for(cpu_features());
    chosen(counts, count, finite);
}
