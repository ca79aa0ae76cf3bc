// The split of one scan over the processes of a job.
#include "search/pair_partition.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/combinations.h"

namespace {

// floor(c * part / parts) in 128 bits, the definition the 64-bit form must
// reproduce exactly.
int64_t boundary_128(int64_t c, int parts, int part) {
    // The product needs the wider type: 100000000 loci make 4999999950000000 pairs, and times a
    // part number near INT_MAX that is about 10^25, far beyond 64 bits. With part equal to parts
    // the result is c itself, the end of the last range.
    return static_cast<int64_t>(static_cast<unsigned __int128>(c) * static_cast<unsigned>(part) /
                                static_cast<unsigned>(parts));
}

TEST(PairPartition, SmallScansAreCoveredOnceByBalancedContiguousRanges) {
    for (int loci = 0; loci <= 70; ++loci) {
        const int64_t c = binomial_coefficient(loci, 2);
        std::vector<int> part_counts;
        for (int parts = 1; parts <= 40; ++parts) part_counts.push_back(parts);
        // Adds as many parts as pairs, one more, and far more, where some ranges must be empty.
        // With 0 or 1 loci there are no pairs, and the part count of 0 is left out.
        for (int parts : {static_cast<int>(c), static_cast<int>(c) + 1, static_cast<int>(2 * c + 3), 1000})
            if (parts > 0) part_counts.push_back(parts);

        for (int parts : part_counts) {
            std::vector<int> times_scored(static_cast<size_t>(c), 0);
            int64_t expected_begin = 0;
            for (int part = 0; part < parts; ++part) {
                const ScoringRange range = partition_range(c, parts, part);
                // Each range has to begin where the one before it ended, so there is neither a gap
                // nor an overlap.
                ASSERT_EQ(range.begin, expected_begin) << loci << " loci, " << parts << " parts, part " << part;
                const int64_t size = range.end - range.begin;
                // Sizes may differ by one pair at most: 10 pairs in 4 parts have the boundaries 0,
                // 2, 5, 7, 10 and so the sizes 2, 3, 2, 3.
                ASSERT_TRUE(size == c / parts || size == (c + parts - 1) / parts)
                    << loci << " loci, " << parts << " parts, part " << part << ": " << size << " pairs";
                for (int64_t i = range.begin; i < range.end; ++i) ++times_scored[static_cast<size_t>(i)];
                expected_begin = range.end;
            }
            ASSERT_EQ(expected_begin, c) << loci << " loci, " << parts << " parts";
            for (int64_t i = 0; i < c; ++i)
                ASSERT_EQ(times_scored[static_cast<size_t>(i)], 1) << loci << " loci, " << parts << " parts, pair " << i;
        }
    }
}

// These scans are too large to walk pair by pair, so only the two ends and a few parts between
// them are compared with the 128-bit definition.
TEST(PairPartition, LargeScansSplitExactlyWithoutOverflow) {
    // Genome-wide loci counts, whose pair counts times a process count
    // overflow 64 bits, and process counts up to the largest int.
    for (int64_t loci : {int64_t{46341}, int64_t{500000}, int64_t{3000000}, int64_t{100000000}}) {
        const int64_t c = binomial_coefficient(loci, 2);
        for (int parts : {1, 2, 3, 7, 64, 1000, 4099, 65537, 1 << 20, INT_MAX - 1, INT_MAX}) {
            EXPECT_EQ(partition_range(c, parts, 0).begin, 0);
            EXPECT_EQ(partition_range(c, parts, parts - 1).end, c) << loci << " loci, " << parts << " parts";
            for (int part : {1, 2, parts / 3, parts / 2, parts - 2, parts - 1}) {
                // For small part counts some of the candidates are out of range: with one part,
                // only the 0 from parts / 3, parts / 2 and parts - 1 remains.
                if (part < 0 || part >= parts) continue;
                const ScoringRange range = partition_range(c, parts, part);
                EXPECT_EQ(range.begin, boundary_128(c, parts, part)) << loci << " loci, " << parts << " parts, part " << part;
                EXPECT_EQ(range.end, boundary_128(c, parts, part + 1)) << loci << " loci, " << parts << " parts, part " << part;
                if (part > 0) {
                    // Neighbouring ranges must agree on their common boundary, even though each is
                    // computed on its own.
                    EXPECT_EQ(partition_range(c, parts, part - 1).end, range.begin);
                }
            }
        }
    }
}

TEST(PairPartition, ProgressCountsOnlyPairsWithNoGapBeforeThem) {
    struct Case {
        int64_t combinations;
        int parts;
        std::vector<int64_t> scored;
        int64_t prefix;
    };
    // 100 pairs in four ranges of 25; 3 pairs in five ranges, two of them
    // empty ([0,0) [0,1) [1,1) [1,2) [2,3)).
    const Case cases[] = {
        {100, 4, {0, 0, 0, 0}, 0},
        {100, 4, {10, 25, 25, 25}, 10},      // later ranges done: no gap may be skipped
        {100, 4, {25, 10, 25, 0}, 35},
        {100, 4, {25, 25, 25, 3}, 78},
        {100, 4, {25, 25, 25, 25}, 100},
        {3, 5, {0, 0, 0, 0, 1}, 0},
        {3, 5, {0, 1, 0, 0, 1}, 1},          // an empty range is never in the way
        {3, 5, {0, 1, 0, 1, 0}, 2},
        {3, 5, {0, 1, 0, 1, 1}, 3},
        {0, 3, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<ScoringRange> ranges;
        for (int part = 0; part < c.parts; ++part) ranges.push_back(partition_range(c.combinations, c.parts, part));
        // Full ranges are added up until the first one that is not full, whose own count is the
        // last to be added: {25, 10, 25, 0} gives 25 + 10 = 35, and the 25 of the third range must
        // wait.
        EXPECT_EQ(scored_prefix(ranges, c.scored), c.prefix) << c.combinations << " pairs, " << c.parts << " parts";
    }
}

}  // namespace
