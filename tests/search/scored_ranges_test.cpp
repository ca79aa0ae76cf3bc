/*
 * Checks the bookkeeping of which pair indices are already scored, held as half-open ranges. The
 * tests build a set by adding ranges, then compare its merged form, its gaps and the division of
 * those gaps into shares with expected values. Most comparisons go through a text form, so a wrong
 * split between neighbouring ranges shows up even where the same indices are covered.
 */
#include "search/scored_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the ranges as they are stored, without joining neighbours, so [0,4)[4,8) differs from
// [0,8).
std::string text(const std::vector<ScoringRange>& ranges) {
    std::string out;
    for (const ScoringRange& r : ranges) out += "[" + std::to_string(r.begin) + "," + std::to_string(r.end) + ")";
    return out;
}

// Adds the ranges in the order given, which lets a case choose an order that is not ascending.
ScoredRanges scored_of(std::initializer_list<ScoringRange> ranges) {
    ScoredRanges scored;
    for (const ScoringRange& r : ranges) add_scored(scored, r);
    return scored;
}

TEST(ScoredRanges, AddedRangesMergeWithTheirNeighboursInAnyOrder) {
    struct Case {
        std::initializer_list<ScoringRange> added;
        std::string ranges;
    };
    // Ranges that only touch must join: adding [2,5) to [0,2), [5,6) and [10,12) closes the first
    // hole and gives [0,6)[10,12). The empty range [5,5) must leave no entry.
    const Case cases[] = {
        {{}, ""},
        {{{5, 5}}, ""},
        {{{0, 4}, {4, 8}}, "[0,8)"},
        {{{4, 8}, {0, 4}}, "[0,8)"},
        {{{10, 12}, {0, 2}, {5, 6}}, "[0,2)[5,6)[10,12)"},
        {{{10, 12}, {0, 2}, {5, 6}, {1, 11}}, "[0,12)"},
        {{{10, 12}, {0, 2}, {5, 6}, {2, 5}}, "[0,6)[10,12)"},
        {{{3, 9}, {4, 5}}, "[3,9)"},
        {{{3, 9}, {3, 9}}, "[3,9)"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(scored_of(c.added).ranges), c.ranges);
}

TEST(ScoredRanges, AscendingRangesAddedAtOnceMergeAsAddedOneByOne) {
    struct Case {
        std::initializer_list<ScoringRange> before, added;
        std::string ranges;
    };
    // The added lists ascend, as the bulk call's name asks. They touch, overlap, bridge or fall
    // between the ranges present before, and one contains an empty range.
    const Case cases[] = {
        {{}, {}, ""},
        {{}, {{2, 4}, {6, 9}}, "[2,4)[6,9)"},
        {{{0, 2}, {10, 12}}, {{2, 3}, {5, 6}, {9, 10}}, "[0,3)[5,6)[9,12)"},
        {{{0, 2}, {10, 12}}, {{1, 11}}, "[0,12)"},
        {{{4, 6}}, {{0, 1}, {2, 3}, {7, 8}, {12, 13}}, "[0,1)[2,3)[4,6)[7,8)[12,13)"},
        {{{3, 9}}, {{3, 4}, {5, 5}, {8, 9}}, "[3,9)"},
        {{{0, 3}, {5, 7}}, {{3, 5}, {7, 9}}, "[0,9)"},
    };
    for (const Case& c : cases) {
        // Both sets start from the same ranges, so a difference at the end can come only from the
        // way of adding.
        ScoredRanges at_once = scored_of(c.before), one_by_one = scored_of(c.before);
        add_scored_ascending(at_once, std::vector<ScoringRange>(c.added));
        for (const ScoringRange& r : c.added) add_scored(one_by_one, r);
        EXPECT_EQ(text(at_once.ranges), c.ranges);
        EXPECT_EQ(text(at_once.ranges), text(one_by_one.ranges));
    }
}

TEST(ScoredRanges, CountPrefixAndGaps) {
    const ScoredRanges scored = scored_of({{0, 3}, {5, 6}, {8, 10}});
    EXPECT_EQ(scored_count(scored), 6);
    // The prefix is the unbroken run from index 0; a set that starts at 1 has a prefix of 0, as
    // checked below.
    EXPECT_EQ(scored_prefix_length(scored), 3);
    EXPECT_EQ(text(unscored_ranges(scored, 10)), "[3,5)[6,8)");
    // A total of 12 instead of 10 adds the tail [10,12) after the last scored range.
    EXPECT_EQ(text(unscored_ranges(scored, 12)), "[3,5)[6,8)[10,12)");
    EXPECT_EQ(scored_prefix_length(scored_of({{1, 3}})), 0);
    EXPECT_EQ(text(unscored_ranges(ScoredRanges{}, 7)), "[0,7)");
    EXPECT_EQ(text(unscored_ranges(ScoredRanges{}, 0)), "");
    EXPECT_EQ(text(unscored_ranges(scored_of({{0, 7}}), 7)), "");
}

// The gaps' pairs in order, split into contiguous shares that together
// cover each pair once and differ in size by at most one.
TEST(ScoredRanges, SharesCoverTheGapsOnceInOrder) {
    const std::vector<ScoringRange> gaps = {{3, 5}, {6, 8}, {10, 13}};  // 7 pairs
    // Seven pairs in three shares are cut at 7 * p / 3 rounded down, that is at 0, 2, 4 and 7,
    // giving sizes 2, 2 and 3.
    EXPECT_EQ(text(share_of(gaps, 3, 0)), "[3,5)");
    EXPECT_EQ(text(share_of(gaps, 3, 1)), "[6,8)");
    EXPECT_EQ(text(share_of(gaps, 3, 2)), "[10,13)");
    EXPECT_EQ(text(share_of(gaps, 2, 0)), "[3,5)[6,7)");
    EXPECT_EQ(text(share_of(gaps, 2, 1)), "[7,8)[10,13)");
    EXPECT_EQ(text(share_of(gaps, 1, 0)), "[3,5)[6,8)[10,13)");
    // Nine shares of seven pairs must leave some shares empty.
    for (int parts : {1, 2, 3, 5, 9}) {
        std::vector<ScoringRange> joined;
        for (int p = 0; p < parts; ++p)
            for (const ScoringRange& r : share_of(gaps, parts, p)) joined.push_back(r);
        ScoredRanges merged;
        for (const ScoringRange& r : joined) add_scored(merged, r);
        EXPECT_EQ(text(merged.ranges), text({{3, 5}, {6, 8}, {10, 13}})) << parts;
        // Merging hides a pair handed out twice, so the unmerged shares are counted as well.
        EXPECT_EQ(pair_count(joined), 7) << parts;
    }
    EXPECT_EQ(text(first_pairs(gaps, 3)), "[3,5)[6,7)");
    EXPECT_EQ(text(first_pairs(gaps, 0)), "");
}

// Scored before: [0,3) [5,6) [8,10); the gaps [3,5) [6,8) [10,12) are
// scored in order.
TEST(ScoredRanges, PrefixStopsAtTheFirstPairOfTheGapsNotScored) {
    const std::vector<ScoringRange> gaps = {{3, 5}, {6, 8}, {10, 12}};
    // After two pairs, 3 and 4, the prefix jumps to 6 because 5 was scored before. A count of 7
    // exceeds the six pairs of the gaps and stays at the end, 12.
    const int64_t prefix[] = {3, 4, 6, 7, 10, 11, 12, 12};
    for (int64_t count = 0; count < 8; ++count) EXPECT_EQ(index_after_pairs(gaps, count, 12), prefix[count]) << count;
    // Without gaps everything is scored, so the prefix is the whole scan.
    EXPECT_EQ(index_after_pairs({}, 0, 12), 12);
}

}  // namespace
