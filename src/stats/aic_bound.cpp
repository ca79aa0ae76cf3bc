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
//    roundings (gap_bound in aic_certificate.h, which writes the seven terms
//    out and names the line of each), computed with a factor 1.0001 for the
//    bound's own roundings.
//
// 6. The change. |Σ|θE| - Σ|θS|| <= 4δ' plus the two chains' roundings, and
//    likewise for the previous sum, so E's change lies within a margin of S's.
//    A pass is certified to be followed by another only when S's change
//    exceeds 0.001 by more than the margin, and to be the last only when it
//    is below 0.001 by at least the margin (or when the pass limit is
//    reached). Otherwise the pass must map a ball around its start into
//    itself (ball_holds in aic_certificate.h): then every later pass of E starts in the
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
#include <cassert>
#include <cmath>

#include "stats/aic_cell_terms.h"
#include "stats/aic_certificate.h"
#include "stats/aic_pass.h"
#include "stats/aic_saturated_bound.h"

namespace {

using namespace aic_cell_terms;

// The one-table certificate: the passes of aic_certificate.h in one lane.
using Certificate = aic_certificate::AicCertificate<1>;
using Trajectory = Certificate::Trajectory;
using PassValues = Certificate::PassValues;

// What the passes question learns beyond the trajectory's last pass.
struct PassCount {
    int passes = 0;
    bool known = true;  // false: every pass from the latest on starts within the ball
};

// The passes the fit runs and where its last pass starts, for the deviance
// bound; false when its course cannot be certified. The first pass takes
// the fit's own inverse, so that E and S have the same bits and the same
// decision. A stop decision that is not certain is no failure once the ball
// holds: every pass from there on starts in it, so the last one does,
// whichever it is, and the deviance bound is taken over the ball. Each
// bound is tried with the global slope of w first, and again with the
// cells' own where that fails and they can help.
bool certify_passes(const uint32_t counts[AIC_JOINT_CODES], Trajectory& t, PassCount& count) {
    const uint32_t* tables[1] = {counts};
    Certificate::start(tables, t);
    Certificate::start_passes(t);
    double sums[AIC_LANES];
    if (!aic_first_pass_sums(counts, t.theta, sums)) return false;
    count.passes = 1;
    aic_newton_step(sums, t.theta);
    t.coefficient_sum = aic_coefficient_sum(t.theta);
    const double first_change = t.coefficient_sum;  // |sum - 0.0|, exact
    if (!(first_change > AIC_CONVERGENCE_THRESHOLD)) return true;

    for (;;) {
        if (!(std::isfinite(t.coefficient_sum))) return false;
        PassValues v;
        if (!Certificate::s_pass(t, v)) return false;
        double theta_error;
        if (!Certificate::gap_bound(t, v, t.theta_error, theta_error, t.eta_error) &&
            !(Certificate::add_local_slopes(t, v, true) &&
              Certificate::gap_bound(t, v, t.theta_error, theta_error, t.eta_error)))
            return false;
        double next_sum, change, sum_error;
        const double margin = Certificate::change_margin(v.theta_next, t.coefficient_sum, t.sum_error, theta_error,
                                                         next_sum, change, sum_error);
        if (!std::isfinite(change)) return false;
        const bool goes_on = change - margin > AIC_CONVERGENCE_THRESHOLD;
        const bool stops = change + margin <= AIC_CONVERGENCE_THRESHOLD || count.passes + 1 >= AIC_PASS_LIMIT;
        if (!stops && !goes_on) {
            double radius, ball_eta_error[AIC_CELLS];
            if (Certificate::ball_holds(t, v, theta_error, radius, ball_eta_error) ||
                (Certificate::add_local_slopes(t, v, true) &&
                 Certificate::ball_holds(t, v, theta_error, radius, ball_eta_error))) {
                // Every pass from this one on starts in the ball: its η and
                // the ball's Δη are what the deviance bound reads.
                for (int c = 0; c < AIC_CELLS; ++c) t.eta_error[c] = ball_eta_error[c];
                count.known = false;
                count.passes += 1;
                return true;
            }
            return false;
        }
        for (int r = 0; r < AIC_THETA_SIZE; ++r) t.theta[r] = v.theta_next[r];
        t.coefficient_sum = next_sum;
        count.passes += 1;
        t.theta_error = theta_error;
        t.sum_error = sum_error;
        if (stops) return true;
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
    SaturatedSums sums;
    double n = 0.0;
    for (int c = 0; c < AIC_CELLS; ++c) {
        const uint32_t n0 = counts[c * 2], n1 = counts[c * 2 + 1];
        add_saturated_cell(sums, table.values.data(), n0, n1);
        n += static_cast<double>(n0) + static_cast<double>(n1);
    }
    return saturated_bound_of(sums, n);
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
    PassCount count;
    AicBound bound;
    if (!certify_passes(counts, t, count)) {
        // The passes are not known, but the saturated bound needs only that
        // no pass meets a NaN.
        if (!table_covers(counts, table) ||
            (!aic_trajectory_is_finite(counts) && !aic_trajectory_is_finite(counts, true)))
            return bound;
        bound.certified = true;
        bound.lower = saturated_bound(counts, *table);
        return bound;
    }
    bound.certified = true;
    bound.passes = count.known ? count.passes : 0;
    bound.lower = deviance_bound(t);
    if (table_covers(counts, table)) bound.lower = std::max(bound.lower, saturated_bound(counts, *table));
    return bound;
}

bool aic_saturated_bound_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold,
                                 const XLogXTable* table) {
    return table_covers(counts, table) && saturated_bound(counts, *table) > threshold;
}

double aic_saturated_bound(const uint32_t counts[AIC_JOINT_CODES], const XLogXTable& table) {
    assert(table_covers(counts, &table));
    return saturated_bound(counts, table);
}

bool aic_trajectory_is_finite(const uint32_t counts[AIC_JOINT_CODES], bool exact_first_pass) {
    const uint32_t* tables[1] = {counts};
    Trajectory t;
    Certificate::start(tables, t);
    return Certificate::trajectory_is_finite(t, exact_first_pass);
}

bool aic_first_pass_settles(const uint32_t counts[AIC_JOINT_CODES]) {
    const uint32_t* tables[1] = {counts};
    Trajectory t;
    Certificate::start(tables, t);
    return Certificate::first_pass_settles(t);
}

bool aic_first_pass_exceeds(const uint32_t counts[AIC_JOINT_CODES], double threshold) {
    const uint32_t* tables[1] = {counts};
    Trajectory t;
    Certificate::start(tables, t);
    return Certificate::first_pass_exceeds(t, threshold);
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
    PassCount count;
    if (!certify_passes(counts, t, count)) return false;
    return deviance_bound(t) > threshold;
}
