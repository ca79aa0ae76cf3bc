// The positions of a pair space against the plain definition of each rule:
// walking from any position gives the rule's pairs in lexicographic order,
// and the counts are those of the pairs one by one.
#include "search/pair_space.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/combinations.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Turns a list of loci into the one-flag-per-locus form that a request takes; an empty list gives
// n false flags.
std::vector<bool> marks(int n, const std::vector<int>& loci) {
    std::vector<bool> out(static_cast<size_t>(n), false);
    for (int locus : loci) out[static_cast<size_t>(locus)] = true;
    return out;
}

// The rule written out pair by pair, as its settings describe it.
bool asked_for(PairRule rule, const std::vector<bool>& a, const std::vector<bool>& b, int i, int j) {
    // For A by B either locus may be the one in A. With A = {9} and B = {0, 1} the pairs are (0,
    // 9) and (1, 9), where the A locus comes second.
    switch (rule) {
        case PairRule::every: return true;
        case PairRule::within_a: return a[i] && a[j];
        case PairRule::a_by_b: return (a[i] && b[j]) || (b[i] && a[j]);
        case PairRule::a_by_all: return a[i] || a[j];
    }
    // Reached only by a value outside the four rules; it gives the function a result on that path
    // too.
    return false;
}

// One rule with its sets, on a map of `loci` loci; a gap_bp of 0 leaves no pair out for closeness.
struct SpaceCase {
    const char* what;
    int loci;
    PairRule rule;
    std::vector<int> a, b;
    double gap_bp;
};

// In the overlapping A by B case, 4 * 5 choices lose (3, 3) and (4, 4), and the pair of 3 and 4
// must count once although it arises both ways, which leaves 17 pairs.
const SpaceCase CASES[] = {
    {"gap alone", 12, PairRule::every, {}, {}, 2500},
    {"within a set", 12, PairRule::within_a, {1, 2, 5, 9, 11}, {}, 0},
    {"within a set of one", 12, PairRule::within_a, {4}, {}, 0},
    {"A by B, overlapping", 12, PairRule::a_by_b, {0, 3, 4, 8}, {3, 4, 5, 10, 11}, 0},
    {"A by B, equal sets", 9, PairRule::a_by_b, {2, 3, 7}, {2, 3, 7}, 0},
    {"A by B, disjoint", 10, PairRule::a_by_b, {9}, {0, 1}, 0},
    {"set by all", 12, PairRule::a_by_all, {0, 6, 11}, {}, 0},
    {"set by all, every locus", 7, PairRule::a_by_all, {0, 1, 2, 3, 4, 5, 6}, {}, 0},
    {"set by all with a gap", 14, PairRule::a_by_all, {2, 3, 10}, {}, 3000},
    {"A by B with a gap", 14, PairRule::a_by_b, {1, 2, 3, 4}, {3, 4, 12, 13}, 1500},
    {"within a set with a gap", 14, PairRule::within_a, {0, 1, 2, 6, 7, 13}, {}, 4000},
};

// Two chromosomes whose positions are out of order, with a repeated one,
// so that the gap cannot lean on sorted maps.
void add_map(PairSpaceRequest& request, int n) {
    // A fixed seed of a generator whose output the standard defines, so the map is the same in
    // each run.
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i) {
        request.chromosomes.push_back(i % 3 == 0 ? "2" : "1");
        request.positions.push_back(static_cast<int64_t>(random() % 10000));
    }
    // Loci 4 and 5 are both on chromosome "1", so they are 0 apart and too close under any
    // positive gap.
    if (n > 5) request.positions[5] = request.positions[4];
}

// Builds the expected pair list with two plain loops, then holds the space's counts, its
// pair-to-position lookup and its cursor walk against that list.
TEST(PairSpace, WalksTheRulesPairsInOrderFromEveryPosition) {
    for (const SpaceCase& c : CASES) {
        SCOPED_TRACE(c.what);
        PairSpaceRequest request;
        request.rule = c.rule;
        request.in_a = marks(c.loci, c.a);
        request.in_b = marks(c.loci, c.b);
        request.gap_bp = c.gap_bp;
        add_map(request, c.loci);
        const PairSpace space = make_pair_space(c.loci, request);

        Pairs of_rule;
        int64_t kept = 0;
        for (int i = 0; i < c.loci; ++i)
            for (int j = i + 1; j < c.loci; ++j) {
                if (!asked_for(c.rule, request.in_a, request.in_b, i, j)) continue;
                of_rule.emplace_back(i, j);
                const int64_t apart = request.positions[i] - request.positions[j];
                // Closeness is strict and needs the same chromosome: a distance equal to the gap
                // is kept, and with a gap of 0 nothing is near.
                const bool near = request.chromosomes[i] == request.chromosomes[j] &&
                                  static_cast<double>(apart < 0 ? -apart : apart) < c.gap_bp;
                EXPECT_EQ(in_pair_space(space, i, j), !near) << i << " " << j;
                kept += !near;
            }
        // Pairs that the gap leaves out still occupy a position, so positions_count covers all
        // pairs of the rule while pair_count() covers only the kept ones.
        ASSERT_EQ(space.positions_count, static_cast<int64_t>(of_rule.size()));
        EXPECT_EQ(space.pair_count(), kept);
        // Makes sure that a gap case really drops a pair; otherwise its checks would say nothing
        // about the gap.
        if (c.gap_bp > 0) {
            EXPECT_GT(space.gap_left_out, 0);
        }
        for (size_t p = 0; p < of_rule.size(); ++p)
            EXPECT_EQ(space_position(space, LocusPair{of_rule[p].first, of_rule[p].second}), static_cast<int64_t>(p));
        for (size_t from = 0; from < of_rule.size(); ++from) {
            SpaceCursor cursor = space_cursor_at(space, static_cast<int64_t>(from));
            // The cursor is also advanced once past the last pair, but it is not read there.
            for (size_t p = from; p < of_rule.size(); ++p, advance_space_cursor(space, cursor)) {
                ASSERT_EQ(cursor.first, of_rule[p].first) << "from " << from << " at " << p;
                ASSERT_EQ(*cursor.at, of_rule[p].second) << "from " << from << " at " << p;
            }
        }
        for (int i = 0; i < c.loci; ++i)
            for (int j = i + 1; j < c.loci; ++j) {
                // A pair outside the rule has position -1, unlike a pair that is merely too close,
                // which is outside the space yet keeps its position.
                if (!asked_for(c.rule, request.in_a, request.in_b, i, j)) {
                    EXPECT_FALSE(in_pair_space(space, i, j));
                    EXPECT_EQ(space_position(space, LocusPair{i, j}), -1);
                }
            }
    }
}

TEST(PairSpace, AnEmptySetGivesNoPositions) {
    PairSpaceRequest request;
    request.rule = PairRule::a_by_b;
    request.in_a = marks(6, {});
    request.in_b = marks(6, {1, 2});
    EXPECT_EQ(make_pair_space(6, request).positions_count, 0);
    request.rule = PairRule::within_a;
    // B still holds {1, 2} here, so a count of 0 also shows that within_a does not pair locus 3
    // with them.
    request.in_a = marks(6, {3});
    EXPECT_EQ(make_pair_space(6, request).positions_count, 0);
}

}  // namespace
