/*
 * Checks how a sample of pairs is spread over a scan and how pairs listed by index are scored. The
 * first test compares the chosen indices with short lists worked out by hand, then checks only
 * their spacing on a very large scan. The second runs the full scan, hands its front's indices and
 * then the whole index range to score_listed_pairs, and demands the bits of the scan and of the
 * one-pair scoring functions.
 */
#include "search/pair_sample.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/combinations.h"
#include "search/scoring_pass.h"
#include "stats/aic_score.h"
#include "stats/contingency_table.h"
#include "support/random_genotypes.h"
#include "support/same_bits.h"

namespace {

TEST(PairSample, EvenStepsThroughTheScan) {
    EXPECT_EQ(spread_pair_indices(0, 5), std::vector<int64_t>{});
    EXPECT_EQ(spread_pair_indices(4, 0), std::vector<int64_t>{});
    // Asking for more pairs than there are gives each index once, without repeats.
    EXPECT_EQ(spread_pair_indices(4, 5), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(spread_pair_indices(5, 5), (std::vector<int64_t>{0, 1, 2, 3, 4}));
    // These are k * 10 / 4 rounded down: 0, 2.5, 5 and 7.5 become 0, 2, 5 and 7.
    EXPECT_EQ(spread_pair_indices(10, 4), (std::vector<int64_t>{0, 2, 5, 7}));
    // The largest scan: C(46341, 2) pairs.
    const int64_t combinations = binomial_coefficient(46341, 2);
    const std::vector<int64_t> indices = spread_pair_indices(combinations, 20000);
    ASSERT_EQ(indices.size(), 20000u);
    EXPECT_EQ(indices.front(), 0);
    // 1073720970 pairs over 20000 give a step of 53686 with 970 left over, so even spacing allows
    // only gaps of 53686 and 53687.
    const int64_t step = combinations / 20000;
    for (size_t k = 1; k < indices.size(); ++k) {
        const int64_t gap = indices[k] - indices[k - 1];
        EXPECT_TRUE(gap == step || gap == step + 1) << k;
    }
    EXPECT_LT(indices.back(), combinations);
    EXPECT_GE(indices.back(), combinations - step - 1);
}


// The report's scores must be the scan's own, under either treatment of
// missing calls: the front members, scored again from their indices, keep
// their bits; every listed pair gets the scores of its own loci, across more
// than one batch and thread.
TEST(PairSample, ScoresAreTheScansBits) {
    const GenotypeData data = random_genotype_data(31, 130, 7);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const int64_t combinations = binomial_coefficient(data.locus_count, 2);
    for (const AicMissing mode : {AicMissing::keep, AicMissing::drop}) {
        const char* what = mode == AicMissing::keep ? "keep" : "drop";
        const std::vector<ScoredPair> front = sorted_members(
            score_pairs(data, log_factorials, ScoringRange{0, combinations}, ScanOptions{2, nullptr, mode}));
        // With an empty front the comparisons below would pass without checking anything.
        ASSERT_FALSE(front.empty());
        std::vector<int64_t> front_indices;
        for (const ScoredPair& p : front) front_indices.push_back(p.index);
        const std::vector<ScoredPair> again = score_listed_pairs(data, log_factorials, front_indices, 1, mode);
        ASSERT_EQ(again.size(), front.size());
        for (size_t k = 0; k < front.size(); ++k) {
            EXPECT_EQ(again[k].index, front[k].index);
            EXPECT_TRUE(same_bits(again[k].k2, front[k].k2)) << what << " " << front[k].index;
            EXPECT_TRUE(same_bits(again[k].aic, front[k].aic)) << what << " " << front[k].index;
        }

        // Asking for as many pairs as exist lists all 465 of them in index order.
        const std::vector<int64_t> all = spread_pair_indices(combinations, combinations);
        const std::vector<ScoredPair> scored = score_listed_pairs(data, log_factorials, all, 3, mode);
        ASSERT_EQ(scored.size(), all.size());
        for (size_t k = 0; k < all.size(); ++k) {
            const LocusPair pair = pair_at(data.locus_count, all[k]);
            const Combination c{{pair.first, pair.second}};
            ASSERT_EQ(scored[k].index, all[k]);
            ASSERT_TRUE(same_bits(scored[k].aic, aic_score(data, c, mode))) << what << " " << k;
            // The K2 reference takes no mode, so K2 has to come out the same under keep and drop.
            ASSERT_TRUE(same_bits(scored[k].k2, k2_score(build_contingency_table(data, c), log_factorials))) << k;
        }
    }
}

}  // namespace
