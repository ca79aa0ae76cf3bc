#pragma once
// The question of a NaN (aic_trajectory_is_finite) settled from the first
// pass alone, before any pass with an exp: most pairs of real data are close
// to a balanced fit, where the Newton map of the logistic model contracts,
// and that can be seen from the first pass's matrix. Written over the lanes
// of certificate_lanes.h like the rest of the certificate; a lane where it
// does not hold goes on through the passes (aic_certificate.h).
//
// Notation as in aic_bound.cpp: E the exact fit, u = 2^-53. A0 = X'X/4 is
// the first pass's matrix (its sums are exact, aic_first_pass_sums), b0 =
// X'(y - 1/2) its right-hand side, θ̂ = A0^-1 b0 the first Newton step in
// exact arithmetic, and ||v||A = sqrt(v' A0 v) the norm the argument is
// measured in, ||v||* = sqrt(v' A0^-1 v) its dual. H(θ) = Σ N w(x·θ) x x'
// is the exact Hessian of the log-likelihood ℓ, g(θ) = X'(y - σ(Xθ)) its
// gradient, F(θ) = θ + H(θ)^-1 g(θ) the exact Newton map.
//
// 1. Since w <= 1/4, H(θ) <= A0 everywhere (in the order of positive
//    definite matrices). Since w(0) = 1/4, w'(0) = 0 and w'' = w (1 - 6w) >=
//    -1/8, w(η) >= 1/4 - η²/16; so where every cell has |x·θ| <= h_c,
//    A0 - H(θ) <= Σ N d_c x x' with d_c = min(1/4, h_c²/16), whose norm in
//    the metric of A0 is at most μ = min(Σ N d_c L_c, 4 max d_c), with L_c >=
//    x_c' A0^-1 x_c (a sum of rank-one terms, or d_c times 4 A0). Then
//    m A0 <= H(θ) <= A0 with m = 1 - μ.
// 2. Per cell, |x·θ| <= |x·θ̂| + sqrt(L_c) ||θ - θ̂||A (Cauchy-Schwarz in
//    that metric), so step 1 holds on the ball K of radius R around θ̂ with
//    h_c = η̂_c + sqrt(L_c) R, η̂_c >= |x·θ̂|. On the segment from 0 to θ̂ a
//    cell's |x·tθ̂| is t η̂_c at most, so the mean Hessian there, H̄ =
//    ∫ H(tθ̂) dt, has A0 - H̄ <= Σ N min(1/4, η̂_c²/48) x x' (the mean of t²
//    is 1/3), whose norm μs is taken as in step 1; and g(θ̂) = g(0) - H̄ θ̂ =
//    (A0 - H̄) θ̂ (g(0) = b0 = A0 θ̂), so ||g(θ̂)||* <= μs ||θ̂||A.
// 3. ℓ is strongly concave on K, -∇²ℓ = H >= m A0, so for a, b in K
//    (g(a) - g(b))·(a - b) <= -m ||a - b||A². The maximum of ℓ over the
//    ball of radius ρ < R around θ̂ is attained; on its boundary the
//    gradient would be a multiple λ >= 0 of A0 (θ - θ̂), and then
//    λ ρ² + m ρ² <= g(θ̂)·(θ - θ̂) <= ||g(θ̂)||* ρ, impossible once ρ > ρ* =
//    ||g(θ̂)||* / m. So the maximum θ* of ℓ exists, is unique, and (from
//    the same inequality with g(θ*) = 0) lies within ρ* of θ̂.
// 4. On a ball B of radius r around θ* within K, F(θ) - θ* =
//    H(θ)^-1 (H(θ) - H̄*) (θ - θ*), H̄* the mean Hessian from θ* to θ, and
//    both lie between m A0 and A0: ||F(θ) - θ*||A <= q ||θ - θ*||A with
//    q = (1 - m) / m, a contraction while m > 1/2.
// 5. E's pass from θ in B is F(θ) within e, in the same metric. Its matrix
//    AE = H(θ) + ΔA, where the per-sample errors of w (16u, and the η chain
//    through w', step 2 of aic_bound.cpp) add at most 4 εw A0 in the order
//    of positive definite matrices, and the roundings of the sums, entry by
//    entry at most F Σ x x' |w| <= 1.04 F A0 (the design is not negative),
//    add at most ||A0^-1|| 1.04 F ||A0||: so ||A0^-1/2 ΔA A0^-1/2|| <= εA and
//    AE >= (m - εA) A0 in the sense that ||A0^1/2 AE^-1 A0^1/2|| <= 1/mE,
//    mE = m - εA. Its right-hand side is H(θ) θ + g(θ) plus Δb, the
//    per-sample errors of z (||Σ x δz||* <= 2 sqrt(n) max |δz| by
//    Cauchy-Schwarz, Σ (v'x)² = 4 v' A0 v) and the sums' roundings (F times
//    the magnitudes). Then AE^-1 bE - F(θ) = AE^-1 (Δb - ΔA F(θ)), with
//    ||F(θ)||A <= ||θ̂||A + R; the LU of the fit, ME = AE^-1 (I + R'),
//    ||R'||∞ <= c as in step 4 of aic_bound.cpp with ||AE^-1||∞ <= 2 α / mE,
//    and the product θ = ME bE within 8u |ME| |bE|. Norms are taken across
//    with ||v||A <= 2 sqrt(||A0||) ||v||∞, ||v||* <= 2 sqrt(α) ||v||∞ and
//    ||v||∞ <= sqrt(α) ||v||A, α >= ||A0^-1||∞.
// 6. E's first pass lands within d1 of θ̂ (the first pass's bound, and S's
//    inverse against A0^-1), so within d1 + ρ* of θ*. If r >= d1 + ρ*,
//    ρ* + r <= R and q r + e <= r, every pass of E starts in B, whatever its
//    stop decisions: every η it meets is below the limit, every matrix it
//    inverts is safely invertible, and it meets no NaN.

#include <cmath>

#include "stats/aic_cell_terms.h"
#include "stats/certificate_lanes.h"

namespace aic_certificate {

// What S's inverse of the first pass's matrix leaves for the contraction.
template <class V>
struct FirstPassInverse {
    V m[16];      // MS, S's inverse of A0, column-major
    V alpha;      // >= ||A0^-1||∞
    V rho;        // >= ||A0 MS - I||∞
    V norm_a;     // ||A0||∞
    V norm_m;     // ||MS||∞
    V exact_gap;  // >= ||θS - θ̂||∞, θS = fl(MS b0) the first pass's coefficients
};

// The classes' counts of the cells, for the contraction's AIC bound, and the
// bound it gives where it holds.
template <class V>
struct AicFromBelowOf {
    const V* n0;
    const V* n1;
    V aic;  // the exact AIC is not NaN and is at least this
};

namespace contraction {

using namespace aic_cell_terms;

// The bounds below are a few dozen operations on terms that are not
// negative, each within u: the certificate's OWN_ROUNDINGS (1 + 10^-4)
// covers them upward, and 1 - 10^-4 where a difference is taken downward
// (1 - μ, m - εA, R - ρ*).
inline constexpr double UPWARD = OWN_ROUNDINGS;
inline constexpr double DOWNWARD = 0.9999;
// A square root, correctly rounded, of an upper bound.
inline constexpr double ROOT_UP = 1.0 + 4.0 * U;
// w's deficit below its peak 1/4: at most η²/16, and never more than 1/4.
inline constexpr double W_PEAK = 0.25;
inline constexpr double DEFICIT_PER_ETA_SQUARED = 1.0 / 16.0;
// On the segment from 0 to θ̂ a cell's |x·tθ̂| is t |x·θ̂|, and the mean of
// t² over [0, 1] is 1/3.
inline constexpr double MEAN_DEFICIT_PER_ETA_SQUARED = 1.0 / 48.0;
// A segment's μ above this leaves the region's above 1/2 in practice, and
// the contraction is not tried; nor where its cheap lower bound from η̂
// alone is above EARLY_LIMIT, which on generated and public array data
// marks the pairs far from a balanced fit (a quarter of cases or fewer) and
// hardly ever one that the contraction settles.
inline constexpr double SEGMENT_LIMIT = 0.25;
inline constexpr double EARLY_LIMIT = 0.02;
// x'MS x through nine sums of MS's entries times powers of the codes: each
// term within 16 roundings, |x|1² max |MS| of magnitude; 64u covers it.
inline constexpr double QUADRATIC_ROUNDINGS = 64.0 * U;
// Per-sample errors of E and the LU's residual are those of steps 2 to 4
// of aic_bound.cpp (aic_cell_terms.h).
// The radii. The maximum lies within ρ* = μs ||θ̂||A / m of θ̂, m that of
// a ball around θ̂ that holds it, and K must hold the ball of radius
// ρ* + d1 around θ*: first K itself, of radius 2.6 μs ||θ̂||A (twice ρ*
// and more while m >= 0.77); else the ball of radius ρ* found on K (a
// little more), whose m is at least K's, and K of radius 2 ρ* + d1 with
// that ball's ρ*, a little more for the roundings. REGION_FLOOR leaves
// room for them when θ̂ is all but 0.
inline constexpr double REGION_PER_DISTANCE = 2.6;
inline constexpr double BALL_ROOM = 1.01;
inline constexpr double REGION_FLOOR = 1e-6;
inline constexpr double LN2 = 0.69314718055994530942;  // within u/2, which the 16u covers

}  // namespace contraction

template <int W>
struct AicContraction : CertificateLanes<W> {
    using L = CertificateLanes<W>;
    using V = typename L::V;
    using M = typename L::M;
    using L::abs;
    using L::finite;
    using L::max;
    using L::min;
    using L::select;
    using L::splat;
    using L::sqrt;
    using AicFromBelow = AicFromBelowOf<V>;

    // What the segment from 0 to θ̂ leaves for the region around θ̂.
    struct Segment {
        const V* eta_hat;   // η̂_c >= |x·θ̂|
        const V* leverage;  // L_c >= x' A0^-1 x
        const V* total;
        const M* occurs;
        V root_leverage[AIC_CELLS];
        V root_a, root_alpha;  // >= sqrt(λmax(A0)), sqrt(λmax(A0^-1))
        V theta_max;           // ||θS||∞
        V mu;                  // μs
        V norm_theta;          // >= ||θ̂||A
        V first_gap;           // d1 >= ||θE - θ̂||A after the first pass
        V n, z_scale_max;
    };

    // What the deviance bound reads of a region that holds.
    struct Region {
        V m_existence;  // m A0 <= H on the ball that holds θ̂ and θ*
        V m;      // m A0 <= H on K
        V reach;  // >= |x·θ| of every cell that occurs, θ in K
        V chain;  // >= E's η chain, 8u |x|1 ||θ||
    };


    // Sums and maxima of the 16 cells in a tree, not in one chain of
    // dependent additions: the terms are not negative, so any order is
    // within 15u of the sum.
    CERTIFICATE_INLINE V sum_of(V x[AIC_CELLS]) {
        for (int width = AIC_CELLS / 2; width > 0; width /= 2)
            for (int c = 0; c < width; ++c) x[c] = x[c] + x[c + width];
        return x[0];
    }
    CERTIFICATE_INLINE V largest_of(V x[AIC_CELLS]) {
        for (int width = AIC_CELLS / 2; width > 0; width /= 2)
            for (int c = 0; c < width; ++c) x[c] = max(x[c], x[c + width]);
        return x[0];
    }

    // Whether E's passes after its first one stay in a ball that they map
    // into itself, from the cell counts (total[], occurs[], n, and z_scale[r]
    // >= Σ N x_r), the first pass's right-hand side b0, S's coefficients
    // `theta` after it and their distance `theta_error` from E's, and S's
    // inverse of the first pass's matrix.
    //
    // With `bound`, also a lower bound of the exact AIC where it holds
    // (step 7), from the classes' counts n0[] and n1[].
    CERTIFICATE_INLINE M settles(const V total[AIC_CELLS], const M occurs[AIC_CELLS], const V& n, const V z_scale[4],
                                 const V b[4], const V theta[4], const V& theta_error, const FirstPassInverse<V>& f,
                                 AicFromBelow* bound = nullptr) {
        using namespace contraction;
        using namespace aic_cell_terms;
        const V root_a = sqrt(f.norm_a) * ROOT_UP;      // >= sqrt(λmax(A0))
        const V root_alpha = sqrt(f.alpha) * ROOT_UP;  // >= sqrt(λmax(A0^-1))
        V theta_max = splat(0.0);
        for (int r = 0; r < 4; ++r) theta_max = max(theta_max, abs(theta[r]));

        // η̂_c >= |x·θ̂|: the chain within 4u |x|1 ||θS||, θS within
        // exact_gap of θ̂.
        V eta[AIC_CELLS], eta_slack[AIC_CELLS], eta_hat[AIC_CELLS], smallest = splat(HUGE_VAL), largest = splat(0.0);
        // η = (θ0 + g1 θ1) + g2 (θ2 + g1 θ3): each term within 4 roundings,
        // inside the slack's 8u |x|1 ||θS||.
        V along_intercept[4], along_second[4];
        for (int v1 = 0; v1 < 4; ++v1) {
            along_intercept[v1] = theta[0] + CODE_POWER[1][v1] * theta[1];
            along_second[v1] = theta[2] + CODE_POWER[1][v1] * theta[3];
        }
        for (int c = 0; c < AIC_CELLS; ++c) {
            eta[c] = along_intercept[c >> 2] + CODE_POWER[1][c & 3] * along_second[c >> 2];
            eta_slack[c] = NORMS.x_norm[c] * (f.exact_gap + 8.0 * U * theta_max) * UPWARD;  // |η - x·θ̂|
            eta_hat[c] = (abs(eta[c]) + eta_slack[c]) * UPWARD;
            smallest = select(occurs[c], min(smallest, eta_hat[c]), smallest);
            largest = select(occurs[c], max(largest, eta_hat[c]), largest);
        }
        // Far from a balanced fit, where every cell's η̂ is large, the
        // segment's μ below is at least min(16 d_min, 4 d_max), the cells'
        // N L_c adding up to at least 16 (the trace of A0^-1 4 A0); such
        // lanes are given up before the rest is computed.
        const V least_deficit = min(16.0 * min(splat(W_PEAK), smallest * smallest * MEAN_DEFICIT_PER_ETA_SQUARED),
                                    4.0 * min(splat(W_PEAK), largest * largest * MEAN_DEFICIT_PER_ETA_SQUARED));
        M ok = least_deficit < EARLY_LIMIT;
        if (L::none(ok)) return ok;

        // x' MS x = Σ_{p,q} g1^p g2^q C[p][q], C the sums of MS's entries
        // whose columns' exponents add up to p and q.
        V quadratic[3][3];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) quadratic[p][q] = splat(0.0);
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                quadratic[POWER_1[j] + POWER_1[k]][POWER_2[j] + POWER_2[k]] += f.m[k * 4 + j];
        // Σ_p g1^p C[p][q] for each code of the first locus; 0 * C is
        // not folded away by the compiler, so the code 0 is taken apart.
        V along_first[4][3];
        for (int v1 = 0; v1 < 4; ++v1)
            for (int q = 0; q < 3; ++q)
                along_first[v1][q] = CODE_POWER[1][v1] == 0.0
                                         ? quadratic[0][q]
                                         : (quadratic[0][q] + CODE_POWER[1][v1] * quadratic[1][q]) +
                                               CODE_POWER[2][v1] * quadratic[2][q];
        // L_c >= x' A0^-1 x: MS within α ρ of A0^-1 moves x'MS x by at most
        // |x|1² α ρ.
        const V inverse_slack = f.alpha * f.rho + QUADRATIC_ROUNDINGS * f.norm_m;
        V leverage[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) {
            const int v1 = c >> 2, v2 = c & 3;
            V form = splat(0.0);
            for (int q = 0; q < 3; ++q) form += CODE_POWER[q][v2] * along_first[v1][q];
            const V x_norm_squared = splat(NORMS.x_norm[c] * NORMS.x_norm[c]);
            leverage[c] = (max(form, splat(0.0)) + x_norm_squared * inverse_slack) * UPWARD;
        }
        // ||θ̂||A = sqrt(b0·θ̂): the dot within 4u Σ|b θ|, θS within
        // exact_gap of θ̂.
        V dot = splat(0.0), b_sum = splat(0.0);
        for (int r = 0; r < 4; ++r) {
            dot = b[r] * theta[r] + dot;
            b_sum += abs(b[r]);
        }
        const V norm_theta = sqrt((max(dot, splat(0.0)) + b_sum * (f.exact_gap + 4.0 * U * theta_max)) * UPWARD) * ROOT_UP;

        // Step 2 on the segment from 0 to θ̂. A cell that does not occur
        // adds 0 * (a finite number) to the sums, where the inverse is
        // bounded, and nothing to the largest deficit.
        V weighed[AIC_CELLS], deficits[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V deficit = min(splat(W_PEAK), eta_hat[c] * eta_hat[c] * MEAN_DEFICIT_PER_ETA_SQUARED);
            weighed[c] = total[c] * deficit * leverage[c];
            deficits[c] = select(occurs[c], deficit, splat(0.0));
        }
        const V mu_segment = min(sum_of(weighed), 4.0 * largest_of(deficits)) * UPWARD;
        ok &= mu_segment < SEGMENT_LIMIT;
        if (L::none(ok)) return ok;

        Segment segment;
        segment.eta_hat = eta_hat;
        segment.leverage = leverage;
        segment.total = total;
        segment.occurs = occurs;
        for (int c = 0; c < AIC_CELLS; ++c) segment.root_leverage[c] = sqrt(leverage[c]) * ROOT_UP;
        segment.root_a = root_a;
        segment.root_alpha = root_alpha;
        segment.theta_max = theta_max;
        segment.mu = mu_segment;
        segment.norm_theta = norm_theta;
        segment.first_gap = 2.0 * root_a * (theta_error + f.exact_gap) * UPWARD;  // d1, in the metric of A0
        segment.n = n;
        segment.z_scale_max = splat(0.0);
        for (int r = 0; r < 4; ++r) segment.z_scale_max = max(segment.z_scale_max, z_scale[r]);
        // Step 3 on K itself, its radius a little more than twice the
        // distance at m near 0.8, which settles most lanes. Where it does
        // not, step 3 on the ball that the distance found on K fits in,
        // whose m is at least K's, and so whose distance is no larger;
        // then K just wide enough for the ball around θ*.
        Region region;
        const V first_region =
            (REGION_PER_DISTANCE * mu_segment * norm_theta + 4.0 * segment.first_gap + REGION_FLOOR) * UPWARD;
        M holds = ok & region_holds(segment, f, first_region, nullptr, region);
        const M retry = L::and_not(ok, holds) & (region.m > 0.0);
        if (L::any(retry)) {
            const V ball = (segment.mu * segment.norm_theta / region.m * BALL_ROOM + REGION_FLOOR) * UPWARD;
            V ball_reach;
            const V m_ball = (1.0 - mu_within(segment, ball, ball_reach)) * DOWNWARD;
            const V distance = segment.mu * segment.norm_theta / m_ball * UPWARD;  // ρ* on the ball
            const M exists = retry & (m_ball > 0.0) & (distance * UPWARD < ball);
            Region narrower;
            narrower.m_existence = m_ball;
            const V second_region = ((2.0 * distance + segment.first_gap) * BALL_ROOM + REGION_FLOOR) * UPWARD;
            const M second = exists & region_holds(segment, f, second_region, &distance, narrower);
            region.m_existence = select(second, narrower.m_existence, region.m_existence);
            region.m = select(second, narrower.m, region.m);
            region.reach = select(second, narrower.reach, region.reach);
            region.chain = select(second, narrower.chain, region.chain);
            holds |= second;
        }
        if (bound && L::any(holds)) bound->aic = aic_from_below(*bound, eta, eta_slack, segment, region);
        return holds;
    }

    // Step 7: the exact AIC from below. The deviance of every θ is at least
    // its minimum D(θ*), and D(θ*) >= D(θ̂) - ||g(θ̂)||*² / m (ℓ is m-strongly
    // concave on K, which holds the segment from θ̂ to θ*). D(θ̂) =
    // 2 Σ [n1 s(-η) + n0 s(η)] with s(t) = ln(1 + e^t) >= ln 2 + t/2 + t²/8 -
    // t⁴/192 (s(t) - t/2 = ln 2 + ln cosh(t/2), and ln cosh y >= y²/2 - y⁴/12,
    // as tanh y >= y - y³/3 for y >= 0) and s >= 0; s is 1-Lipschitz, so
    // the computed η, within η's slack of x·θ̂, costs the slack; the
    // polynomial's own roundings are within 16u of its terms' magnitudes.
    // E's probabilities of its last pass are those of a θ in the ball:
    // each d = |1 - y - p| it takes the log of is within a factor 1 + δ of
    // the exact one, δ = chain + 6u (1 + e^reach) + 2u (its η chain through
    // ln σ's slope, below 1, and p's 6u, which 1 - p sees times p / (1 - p)
    // <= e^|η|), and log is within 2u: each term is at least -2 ln d - 2δ,
    // and the sums round as in step 7 of aic_bound.cpp.
    CERTIFICATE_INLINE V aic_from_below(const AicFromBelow& bound, const V eta[AIC_CELLS],
                                        const V eta_slack[AIC_CELLS], const Segment& s, const Region& region) {
        using namespace contraction;
        V terms[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V t = eta[c], t2 = t * t;
            const V even = LN2 + t2 * (1.0 / 8.0) - (t2 * t2) * (1.0 / 192.0);
            const V half = 0.5 * t;
            const V slack = eta_slack[c] + 16.0 * U * (LN2 + abs(half) + t2 * (1.0 / 8.0) + (t2 * t2) * (1.0 / 192.0));
            const V control = max(splat(0.0), (even + half) - slack);  // s(η)
            const V case_ = max(splat(0.0), (even - half) - slack);    // s(-η)
            terms[c] = bound.n1[c] * case_ + bound.n0[c] * control;
        }
        const V at_first_step = 2.0 * sum_of(terms) * (1.0 - 64.0 * U);  // <= D(θ̂)
        const V gradient = s.mu * s.norm_theta;                           // >= ||g(θ̂)||*
        // A difference of terms within a few roundings each: 16u of them
        // covers it (the bound's own 1 - 10^-4 would cost a large deviance
        // most of an AIC unit).
        const V correction = gradient * gradient / region.m_existence * UPWARD;
        const V minimum = at_first_step * (1.0 - 16.0 * U) - correction * (1.0 + 16.0 * U);
        double exps[W];
        for (int l = 0; l < W; ++l) exps[l] = std::exp(L::lane(region.reach, l));
        const V delta = (region.chain + 6.0 * U * (1.0 + L::load(exps) * ROOT_UP) + 2.0 * U) * UPWARD;
        const V deviance = max(splat(0.0), minimum * (1.0 - 4.0 * U) - 2.0 * s.n * delta * UPWARD);
        return (8.0 + deviance * (1.0 - 4.0 * (s.n + 64.0) * U)) * (1.0 - 4.0 * U);
    }

    // Step 1 on the ball of radius `radius` around θ̂: μ, and the largest
    // |x·θ| of a cell that occurs there.
    CERTIFICATE_INLINE V mu_within(const Segment& s, const V& radius, V& reach) {
        using namespace contraction;
        V weighed[AIC_CELLS], deficits[AIC_CELLS], reaches[AIC_CELLS];
        for (int c = 0; c < AIC_CELLS; ++c) {
            const V h = (s.eta_hat[c] + s.root_leverage[c] * radius) * UPWARD;
            const V deficit = min(splat(W_PEAK), h * h * DEFICIT_PER_ETA_SQUARED);
            weighed[c] = s.total[c] * deficit * s.leverage[c];
            deficits[c] = select(s.occurs[c], deficit, splat(0.0));
            reaches[c] = select(s.occurs[c], h, splat(0.0));
        }
        reach = largest_of(reaches);
        return min(sum_of(weighed), 4.0 * largest_of(deficits)) * UPWARD;
    }

    // Steps 3 to 6 on the region K of radius `region` around θ̂: with
    // `given`, ρ* found on a smaller ball, else on K.
    CERTIFICATE_INLINE M region_holds(const Segment& s, const FirstPassInverse<V>& f, const V& region,
                                      const V* given, Region& out) {
        using namespace contraction;
        using namespace aic_cell_terms;
        const V theta_ball = (s.theta_max + f.exact_gap + s.root_alpha * region) * UPWARD;  // >= ||θ||∞ on K
        V reach;
        const V mu = mu_within(s, region, reach);
        const V m = (1.0 - mu) * DOWNWARD;
        out.m = m;
        M ok = m > 0.5;  // q < 1; cleared for NaN too
        const V q = mu / m * UPWARD;
        V distance;  // ρ*
        if (given) {
            distance = *given;
        } else {
            distance = s.mu * s.norm_theta / m * UPWARD;
            out.m_existence = m;
        }

        // Step 5: E's pass from anywhere in K.
        const V chain = ETA_CHAIN * MAX_X_NORM * U * theta_ball;
        const V eta_reach = reach + chain;
        out.reach = reach;
        out.chain = chain;
        ok &= eta_reach <= ETA_LIMIT;
        const V F = 2.0 * (s.n + 64.0) * U;
        const V w_error = E_W_ROUNDINGS * U + W_SLOPE_MAX * chain;
        const V matrix_error = (4.0 * w_error + f.alpha * (4.0 * W_MAX) * F * f.norm_a) * UPWARD;  // εA
        const V m_e = (m - matrix_error) * DOWNWARD;
        ok &= m_e > 0.0;
        const V z_error = E_Z_ROUNDINGS * U * (eta_reach + 1.0) + Z_SLOPE_MAX * chain;
        const V z_max = Z_MAX_PER_ETA * eta_reach + Z_MAX_AT_ZERO;
        const V rhs_rounding = F * z_max * s.z_scale_max;
        const V rhs_error =
            (2.0 * sqrt(s.n) * ROOT_UP * z_error + 2.0 * s.root_alpha * rhs_rounding) * UPWARD;  // ||Δb||*
        const V fit_error = (rhs_error + matrix_error * (s.norm_theta + region)) / m_e * UPWARD;
        const V norm_ae = 4.0 * W_MAX * (1.0 + F) * f.norm_a * UPWARD;
        const V beta = 2.0 * f.alpha / m_e * UPWARD;  // >= ||AE^-1||∞
        ok &= LU_RESIDUAL * norm_ae * beta <= RESIDUAL_LIMIT;
        const V norm_me = 2.0 * beta;
        const V lu = LU_RESIDUAL * norm_ae * norm_me;
        const V norm_be = (1.0 + F) * z_max * s.z_scale_max;
        const V lu_error = 2.0 * s.root_alpha * lu * norm_be / m_e;
        const V product_error = 2.0 * s.root_a * 8.0 * U * norm_me * norm_be;
        const V pass_error = (fit_error + lu_error + product_error) * UPWARD;  // e

        // Step 6.
        const V radius = (region - distance) * DOWNWARD;  // r
        ok &= (s.first_gap + distance) * UPWARD <= radius;
        ok &= q * radius + pass_error <= radius * DOWNWARD;
        return ok & finite(pass_error) & finite(radius);
    }
};

}  // namespace aic_certificate
