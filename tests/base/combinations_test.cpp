/*
 * Checks counting, listing and indexing of k-subsets of 0..n-1. Small tables pin exact counts and
 * rows. The enumeration then serves as the reference for pair_at, pair_index and advance_pair,
 * which must agree on one numbering of pairs. For an n too large to list, the round trip from
 * index to pair and back takes its place.
 */
#include "base/combinations.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BinomialCoefficient, CountsSubsets) {
    struct Case {
        int64_t n, k, expected;
    };
    // 46341 * 46340 = 2147441940 still fits a signed 32-bit product and 46342 * 46341 = 2147534622
    // does not, so these two rows straddle the point where a 32-bit intermediate overflows
    // although the halved result fits.
    const Case cases[] = {{4, 2, 6},        {7, 0, 1},         {0, 0, 1},          {1, 2, 0},
                          {0, 2, 0},        {5, 3, 10},        {100, 2, 4950},     {46341, 2, 1073720970},
                          {46342, 2, 1073767311}, {200000, 2, 19999900000}};
    for (const Case& c : cases) EXPECT_EQ(binomial_coefficient(c.n, c.k), c.expected) << c.n << " " << c.k;
}

TEST(EnumerateCombinations, WritesSubsetsInLexicographicOrder) {
    struct Case {
        int n, k;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {4, 2, {0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3}},
        {2, 2, {0, 1}},
        {5, 1, {0, 1, 2, 3, 4}},
        {5, 3, {0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 2, 3, 0, 2, 4, 0, 3, 4, 1, 2, 3, 1, 2, 4, 1, 3, 4, 2, 3, 4}},
        {1, 2, {}},
        {0, 2, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(enumerate_combinations(c.n, c.k), c.rows) << c.n << " " << c.k;
}

TEST(PairAt, AgreesWithTheEnumerationAndWithStepping) {
    for (int n : {2, 3, 4, 7, 50, 131}) {
        const std::vector<int> rows = enumerate_combinations(n, 2);
        LocusPair stepped{0, 1};
        for (int64_t i = 0; i < binomial_coefficient(n, 2); ++i) {
            const LocusPair pair = pair_at(n, i);
            ASSERT_EQ(pair.first, rows[2 * i]) << n << " " << i;
            ASSERT_EQ(pair.second, rows[2 * i + 1]) << n << " " << i;
            ASSERT_EQ(pair_index(n, pair.first, pair.second), i);
            ASSERT_EQ(stepped.first, pair.first);
            ASSERT_EQ(stepped.second, pair.second);
            advance_pair(stepped, n);
        }
    }
}

TEST(PairAt, StaysExactBeyondThirtyTwoBitCounts) {
    const int n = 200000;
    const int64_t last = binomial_coefficient(n, 2) - 1;
    for (int64_t index : {int64_t{0}, int64_t{1073741823}, int64_t{2147483648}, last - n, last - 1, last}) {
        const LocusPair pair = pair_at(n, index);
        ASSERT_LT(pair.first, pair.second);
        ASSERT_LT(pair.second, n);
        EXPECT_EQ(pair_index(n, pair.first, pair.second), index);
    }
    // The last pair in lexicographic order is (n - 2, n - 1).
    EXPECT_EQ(pair_at(n, last).first, n - 2);
}

}  // namespace
