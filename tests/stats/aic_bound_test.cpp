// The certificate of the AIC from the joint-code counts against the literal
// per-sample fit: whenever it certifies, the fit runs the certified number of
// passes, is not NaN and is not below the bound, in whatever order the
// samples come. The tables are drawn to sit on the edges of the argument:
// few samples and rare cells (infinite and NaN AICs), near-separation,
// near-singular designs, one class, and plain null tables, where the bound
// must also be tight enough to prune; some without the cells of the missing
// code, as the complete-case fit has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/literal_aic.h"
#include "common/splitmix64.h"
#include "stats/aic_bound.h"
#include "support/count_tables.h"

namespace {

using Rng = SplitMix64;

struct Samples {
    std::vector<int> g1, g2, labels;
};

// The samples of a count table, in an order drawn from the stream.
Samples samples_of(const uint32_t counts[AIC_JOINT_CODES], Rng& rng) {
    Samples s;
    for (int code = 0; code < AIC_JOINT_CODES; ++code)
        for (uint32_t k = 0; k < counts[code]; ++k) {
            s.g1.push_back(decode_genotype(code >> 3));
            s.g2.push_back(decode_genotype((code >> 1) & 3));
            s.labels.push_back(code & 1);
        }
    for (size_t i = s.labels.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(rng.below(static_cast<int>(i)));
        std::swap(s.g1[i - 1], s.g1[j]);
        std::swap(s.g2[i - 1], s.g2[j]);
        std::swap(s.labels[i - 1], s.labels[j]);
    }
    return s;
}

// What a certified bound promises of the literal fit: an AIC that is a
// number, at least the bound, and the bound's passes where it names them.
void expect_bound_holds(const AicBound& bound, double aic, int passes, const std::string& where) {
    ASSERT_FALSE(std::isnan(aic)) << where;
    ASSERT_GE(aic, bound.lower) << where;
    if (bound.passes > 0) {
        ASSERT_EQ(passes, bound.passes) << where;
    }
}

TEST(AicBound, CertifiedBoundsHoldForTheLiteralFit) {
    struct Regime {
        const char* what;
        Kind kind;
        int min_n, max_n, tables;
        double case_share = 0.5;
        // A certified bound counts as tight within this share of the AIC.
        double tight_within = 1e-6;
    };
    const Regime regimes[] = {
        {"null", Kind::null_table, 200, 3000, 120},
        {"strong", Kind::strong, 20, 600, 150},
        {"sparse, few samples", Kind::sparse, 1, 40, 400},
        {"near-singular", Kind::near_singular, 50, 900, 150},
        {"one class", Kind::one_class, 1, 200, 60},
        // Cases to controls as real studies have them: the intercept sits
        // far from 0 and the fit needs more passes.
        {"null 1:2", Kind::null_table, 200, 3000, 80, 1.0 / 3},
        {"null 1:3", Kind::null_table, 200, 3000, 80, 1.0 / 4},
        {"null 1:5", Kind::null_table, 200, 3000, 80, 1.0 / 6},
        // Five passes or more, and rare cells of the missing code with
        // |x|1 up to 16: the bound is within a fraction of one AIC unit,
        // far closer than the gaps between pairs that pruning meets.
        {"null 1:10", Kind::null_table, 200, 3000, 80, 1.0 / 11, 2e-4},
        {"near-singular 1:5", Kind::near_singular, 50, 900, 60, 1.0 / 6},
    };
    Rng rng{20261221};
    for (const Regime& regime : regimes) {
        int certified = 0, tight = 0, nan_fits = 0;
        for (int t = 0; t < regime.tables; ++t) {
            uint32_t counts[AIC_JOINT_CODES];
            const int n = regime.min_n + rng.below(regime.max_n - regime.min_n + 1);
            draw_table(regime.kind, n, rng, counts, regime.case_share);
            // Every third table as the complete-case fit sees it: the fit over
            // the called samples alone is the fit of the table without the
            // cells of the missing code.
            if (t % 3 == 2) aic_complete_case_counts(counts);
            const XLogXTable table = make_x_log_x_table(n);
            // The saturated bound joins in on every other table.
            const XLogXTable* with = t % 2 ? &table : nullptr;
            const AicBound bound = aic_lower_bound(counts, with);
            // Two sample orders: the bound must hold for both roundings.
            for (int order = 0; order < 2; ++order) {
                const Samples s = samples_of(counts, rng);
                int passes = 0;
                const double aic = literal_aic(s.g1, s.g2, s.labels, &passes);
                if (std::isnan(aic)) ++nan_fits;
                if (!bound.certified) continue;
                const std::string where = std::string(regime.what) + " table " + std::to_string(t) + " n " +
                                          std::to_string(n) + " order " + std::to_string(order);
                ASSERT_FALSE(std::isnan(aic)) << where;
                ASSERT_GE(aic, bound.lower) << where;
                // Where the stop decisions are not all certain, the bound
                // holds for whichever passes the fit runs.
                if (bound.passes > 0) {
                    ASSERT_EQ(passes, bound.passes) << where;
                }
                EXPECT_EQ(aic_certainly_exceeds(counts, std::nextafter(bound.lower, 0.0), with), true) << where;
                EXPECT_EQ(aic_certainly_exceeds(counts, bound.lower, with), false) << where;
                if (order == 0) {
                    ++certified;
                    if (aic - bound.lower <= regime.tight_within * aic) ++tight;
                }
            }
        }
        // A certificate that never certifies would pass the checks above
        // and prune nothing; on null tables it must certify nearly always,
        // and tightly.
        if (regime.kind == Kind::null_table) {
            EXPECT_GE(certified, regime.tables * 9 / 10) << regime.what;
            EXPECT_GE(tight, certified * 9 / 10) << regime.what;
        } else {
            EXPECT_GT(certified, 0) << regime.what;
        }
        std::printf("%s: %d of %d tables certified, %d tight, %d NaN fits\n", regime.what, certified,
                    regime.tables, tight, nan_fits);
    }
}

// Towards separation one sample at a time, from a null table to one where
// the class is a function of the first locus (case exactly when its code is
// not 0), which no finite coefficients fit: somewhere on the way the
// certificate must stop certifying, and on both sides of that edge every
// claim it makes must hold for the literal fit.
TEST(AicBound, WalkToSeparationFromBothSides) {
    struct Walk {
        int n;
        double case_share;
    };
    Rng rng{20261222};
    for (const Walk walk : {Walk{400, 0.5}, Walk{900, 1.0 / 4}, Walk{1500, 1.0 / 11}}) {
        uint32_t counts[AIC_JOINT_CODES];
        draw_table(Kind::null_table, walk.n, rng, counts, walk.case_share);
        aic_complete_case_counts(counts);
        const XLogXTable table = make_x_log_x_table(walk.n);
        int certified = 0, refused = 0, edges = 0;
        bool was_certified = true;
        for (int step = 0;; ++step) {
            const AicBound bound = aic_lower_bound(counts, &table);
            const Samples s = samples_of(counts, rng);
            int passes = 0;
            const double aic = literal_aic(s.g1, s.g2, s.labels, &passes);
            const std::string where = "n " + std::to_string(walk.n) + " step " + std::to_string(step);
            if (bound.certified) {
                ++certified;
                expect_bound_holds(bound, aic, passes, where);
                if (::testing::Test::HasFatalFailure()) return;
            } else {
                ++refused;
            }
            edges += bound.certified != was_certified;
            was_certified = bound.certified;
            // One sample moves towards the separating class: a control of
            // code 1 or 2 at the first locus becomes a case, or a case of
            // code 0 a control, whichever is more plentiful.
            int best = -1;
            for (int cell = 0; cell < AIC_CELLS; ++cell) {
                const bool case_side = decode_genotype(cell >> 2) != 0;
                const int from = cell * 2 + (case_side ? 0 : 1);
                if (counts[from] > 0 && (best < 0 || counts[from] > counts[best])) best = from;
            }
            if (best < 0) break;
            counts[best] -= 1;
            counts[best ^ 1] += 1;
        }
        EXPECT_GT(certified, 0) << walk.n;
        EXPECT_GT(refused, 0) << walk.n;
        EXPECT_GT(edges, 0) << walk.n;
        std::printf("walk n %d: %d certified, %d refused, %d edges\n", walk.n, certified, refused, edges);
    }
}

// Across the class balance one sample at a time, from 1:1 to 1 case to 3
// controls and back: near a balanced fit w' nearly vanishes and the bound
// follows each cell's own slope, far from it the global one, and the walk
// crosses that switch in both directions. At every step every claim must
// hold for the literal fit, for the whole bound and for the question of a
// threshold alone, where a saturated bound above it leaves only a NaN to
// rule out.
TEST(AicBound, WalkAcrossTheClassBalance) {
    Rng rng{20261223};
    for (const int n : {300, 1200}) {
        uint32_t counts[AIC_JOINT_CODES];
        draw_table(Kind::null_table, n, rng, counts);
        if (n == 1200) aic_complete_case_counts(counts);
        int total = 0, cases = 0;
        for (int code = 0; code < AIC_JOINT_CODES; ++code) {
            total += static_cast<int>(counts[code]);
            if (code & 1) cases += static_cast<int>(counts[code]);
        }
        const XLogXTable table = make_x_log_x_table(n);
        int steps = 0, certified = 0, exceeded = 0;
        // Cases become controls down to a quarter of the samples, then
        // controls become cases up to a half; each time from the cell
        // with the most samples of the class that gives one up.
        for (const int goal : {total / 4, total / 2}) {
            while (cases != goal) {
                const int from_class = cases > goal ? 1 : 0;
                int best = -1;
                for (int cell = 0; cell < AIC_CELLS; ++cell) {
                    const int from = cell * 2 + from_class;
                    if (counts[from] > 0 && (best < 0 || counts[from] > counts[best])) best = from;
                }
                ASSERT_GE(best, 0);
                counts[best] -= 1;
                counts[best ^ 1] += 1;
                cases += from_class ? -1 : 1;
                ++steps;

                const Samples s = samples_of(counts, rng);
                int passes = 0;
                const double aic = literal_aic(s.g1, s.g2, s.labels, &passes);
                const std::string where = "n " + std::to_string(n) + " step " + std::to_string(steps);
                const AicBound bound = aic_lower_bound(counts, &table);
                if (bound.certified) {
                    ++certified;
                    expect_bound_holds(bound, aic, passes, where);
                    if (::testing::Test::HasFatalFailure()) return;
                }
                // Thresholds far below the AIC (the saturated bound decides,
                // the trajectory answers for NaN alone), just below it, at it
                // and above it.
                for (const double threshold : {0.0, aic * (1.0 - 1e-3), aic, aic * (1.0 + 1e-9)}) {
                    const bool exceeds = aic_certainly_exceeds(counts, threshold, &table);
                    if (exceeds) {
                        ASSERT_FALSE(std::isnan(aic)) << where << " threshold " << threshold;
                        ASSERT_GT(aic, threshold) << where << " threshold " << threshold;
                    }
                    if (threshold == 0.0) exceeded += exceeds;
                }
            }
        }
        // Null tables at every balance from 1:1 to 1:3: the certificate
        // must not give up on them.
        EXPECT_GE(certified, steps * 9 / 10) << n;
        EXPECT_GE(exceeded, steps * 9 / 10) << n;
        std::printf("balance walk n %d: %d steps, %d certified, %d above 0\n", n, steps, certified, exceeded);
    }
}

// The first pass alone (a contraction of the Newton map in the metric of
// the first pass's matrix) rules out a NaN only where the literal fit has
// none, and bounds the AIC only from below; and it does both for most null
// tables near a balanced fit: it must do the work there, or the passes
// after it cost every pair again. The
// walks cross the edge of the argument: towards separation, where the fit
// ends in NaN, and towards a small share of cases, where the first step
// falls short of the maximum.
TEST(AicBound, FirstPassSettlesOnlyFitsWithoutANaN) {
    // The inequality the argument stands on: w(η) >= 1/4 - η²/16.
    for (double eta = -40.0; eta <= 40.0; eta += 1.0 / 64) {
        const long double p = 1.0L / (1.0L + std::exp(-static_cast<long double>(eta)));
        ASSERT_GE(p * (1.0L - p), 0.25L - static_cast<long double>(eta) * eta / 16.0L) << eta;
    }
    struct Regime {
        const char* what;
        Kind kind;
        int min_n, max_n, tables;
        double case_share = 0.5;
        double settled_at_least = 0.0;  // share of the tables
        double tight_at_least = 0.0;    // share of the settled ones
    };
    const Regime regimes[] = {
        {"null, 1,000 samples or more", Kind::null_table, 1000, 4000, 80, 0.5, 0.9, 0.9},
        {"null, few samples", Kind::null_table, 60, 400, 150, 0.5, 0.3, 0.9},
        {"strong", Kind::strong, 20, 600, 150},
        {"sparse, few samples", Kind::sparse, 1, 40, 1500},
        {"near-singular", Kind::near_singular, 50, 900, 150},
        {"one class", Kind::one_class, 1, 200, 60},
        {"null 2:3", Kind::null_table, 400, 3000, 80, 0.4, 0.0, 0.75},
    };
    Rng rng{20270103};
    for (const Regime& regime : regimes) {
        int settled = 0, tight = 0;
        for (int t = 0; t < regime.tables; ++t) {
            uint32_t counts[AIC_JOINT_CODES];
            const int n = regime.min_n + rng.below(regime.max_n - regime.min_n + 1);
            draw_table(regime.kind, n, rng, counts, regime.case_share);
            if (t % 3 == 2) aic_complete_case_counts(counts);
            const std::string where = std::string(regime.what) + " table " + std::to_string(t);
            // The AIC of both sample orders: the bound must hold for each.
            double lowest = HUGE_VAL;
            bool any_nan = false;
            for (int order = 0; order < 2; ++order) {
                const Samples s = samples_of(counts, rng);
                const double aic = literal_aic(s.g1, s.g2, s.labels);
                any_nan |= std::isnan(aic);
                lowest = std::min(lowest, aic);
            }
            for (const double threshold : {0.0, lowest - 2.0, lowest - 0.3, lowest * (1.0 - 1e-9), lowest}) {
                if (aic_first_pass_exceeds(counts, threshold)) {
                    ASSERT_FALSE(any_nan) << where << " threshold " << threshold;
                    ASSERT_GT(lowest, threshold) << where;
                    ASSERT_TRUE(aic_first_pass_settles(counts)) << where;
                }
            }
            if (!aic_first_pass_settles(counts)) continue;
            ++settled;
            ASSERT_TRUE(aic_trajectory_is_finite(counts)) << where;
            ASSERT_FALSE(any_nan) << where;
            tight += aic_first_pass_exceeds(counts, lowest - 0.3);
        }
        EXPECT_GE(settled, regime.settled_at_least * regime.tables) << regime.what;
        // Where it settles, its bound of the AIC is within 0.3 of it on
        // null tables, close enough to leave out the fits that the scan
        // meets there.
        EXPECT_GE(tight, regime.tight_at_least * settled) << regime.what;
        std::printf("%s: the first pass settles %d of %d tables, bounds %d within 0.3\n", regime.what, settled,
                    regime.tables, tight);
    }

    // Walks of one sample at a time from a null table: towards the class
    // being a function of the first locus (where no maximum exists), and
    // towards one case in ten. Each must cross the edge of the argument.
    for (const bool to_separation : {true, false}) {
        uint32_t counts[AIC_JOINT_CODES];
        draw_table(Kind::null_table, 600, rng, counts);
        int cases = 0;
        for (int code = 1; code < AIC_JOINT_CODES; code += 2) cases += static_cast<int>(counts[code]);
        int settled = 0, refused = 0;
        bool last_settled = false;
        for (int step = 0;; ++step) {
            last_settled = aic_first_pass_settles(counts);
            if (last_settled) {
                ++settled;
                const Samples s = samples_of(counts, rng);
                const double aic = literal_aic(s.g1, s.g2, s.labels);
                const std::string where = std::string(to_separation ? "separation" : "balance") + " step " +
                                          std::to_string(step);
                ASSERT_FALSE(std::isnan(aic)) << where;
                for (const double threshold : {aic - 0.3, aic * (1.0 - 1e-9), aic}) {
                    if (aic_first_pass_exceeds(counts, threshold)) {
                        ASSERT_GT(aic, threshold) << where;
                    }
                }
            } else {
                ++refused;
            }
            int best = -1;
            for (int cell = 0; cell < AIC_CELLS; ++cell) {
                const int from = cell * 2 + (to_separation ? (decode_genotype(cell >> 2) != 0 ? 0 : 1) : 1);
                if (counts[from] > 0 && (best < 0 || counts[from] > counts[best])) best = from;
            }
            if (best < 0 || (!to_separation && cases <= 60)) break;
            counts[best] -= 1;
            counts[best ^ 1] += 1;
            cases += best & 1 ? -1 : 1;
        }
        EXPECT_GT(settled, 0) << to_separation;
        EXPECT_GT(refused, 0) << to_separation;
        EXPECT_FALSE(last_settled) << "the walk's last table is " << (to_separation ? "separated" : "one case in ten");
        std::printf("%s walk: %d settled, %d refused\n", to_separation ? "separation" : "balance", settled, refused);
    }
}

TEST(AicBound, CountsOnlyFits) {
    // No samples: the fit stops after its first pass with the AIC 8.
    uint32_t empty[AIC_JOINT_CODES] = {};
    const AicBound none = aic_lower_bound(empty);
    ASSERT_TRUE(none.certified);
    EXPECT_EQ(none.passes, 1);
    EXPECT_LE(none.lower, 8.0);
    EXPECT_GT(none.lower, 8.0 - 1e-12);

    // A constant locus makes the first pass singular: θ is NaN, the passes
    // stop and every probability is 1/2, so the AIC is 8 + 2 n ln 2.
    uint32_t constant[AIC_JOINT_CODES] = {};
    const int v_code0 = encode_genotype(0);
    for (int v2 = 1; v2 < 4; ++v2) {
        constant[(v_code0 * 4 + v2) * 2] = 10 + v2;
        constant[(v_code0 * 4 + v2) * 2 + 1] = 7;
    }
    const AicBound singular = aic_lower_bound(constant);
    ASSERT_TRUE(singular.certified);
    EXPECT_EQ(singular.passes, 1);
    const double n = 11 + 12 + 13 + 21;
    EXPECT_LE(singular.lower, 8.0 + 2.0 * n * std::log(2.0));
    EXPECT_GT(singular.lower, 8.0 + 2.0 * n * std::log(2.0) - 1e-9);
}

}  // namespace
