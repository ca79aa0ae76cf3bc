/*
 * Builds one follow-up table from a batch of pairs and checks it by index and through
 * find_follow_up against separate calls on the same data.
 */
#include "report/follow_up_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/random_genotypes.h"

namespace {

// Comparing p_interaction by its bytes lets two NaNs with the same bits match, which == would
// reject.
bool same_facts(const PairFollowUp& a, const PairFollowUp& b) {
    return a.fit == b.fit && std::memcmp(&a.p_interaction, &b.p_interaction, sizeof a.p_interaction) == 0 &&
           a.n_called == b.n_called;
}

// Each pair once, ascending, with the facts that pair_follow_up gives it alone;
// a pair not asked for has none.
TEST(FollowUpTable, EachPairOnceInOrderWithItsOwnFacts) {
    const GenotypeData data = random_genotype_data(8, 60, 4);
    // Four requests, unsorted and with {3, 5} twice, must give three rows.
    const std::vector<PairFollowUp> table =
        follow_ups_of_pairs(data, {{3, 5}, {0, 7}, {3, 5}, {0, 2}}, AicMissing::drop);
    ASSERT_EQ(table.size(), 3u);
    const std::pair<int, int> order[] = {{0, 2}, {0, 7}, {3, 5}};
    for (size_t k = 0; k < table.size(); ++k) {
        EXPECT_EQ(std::make_pair(table[k].first, table[k].second), order[k]);
        const PairFollowUp* found = find_follow_up(table, order[k].first, order[k].second);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(same_facts(*found, pair_follow_up(data, order[k].first, order[k].second, AicMissing::drop)));
    }
    EXPECT_EQ(find_follow_up(table, 0, 5), nullptr);
    // The lookup is order-sensitive: (3, 5) is in the table, yet (5, 3) finds nothing.
    EXPECT_EQ(find_follow_up(table, 5, 3), nullptr);
    EXPECT_EQ(find_follow_up({}, 0, 2), nullptr);
}

}  // namespace
