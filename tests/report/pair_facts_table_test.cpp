/*
 * Asks for the facts of four pairs, one of them twice, over random genotypes of eight loci, then
 * looks up each pair of the resulting table and holds it against a direct computation.
 */
#include "report/pair_facts_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/random_genotypes.h"

namespace {

// The p-value is compared by its bytes because == calls a NaN unequal to itself.
bool same_facts(const PairFacts& a, const PairFacts& b) {
    return a.fit == b.fit && std::memcmp(&a.p_interaction, &b.p_interaction, sizeof a.p_interaction) == 0 &&
           a.n_called == b.n_called;
}

// Each pair once, ascending, with the facts that pair_facts gives it alone;
// a pair not asked for has none.
TEST(PairFactsTable, EachPairOnceInOrderWithItsOwnFacts) {
    const GenotypeData data = random_genotype_data(8, 60, 4);
    const std::vector<PairFacts> table =
        facts_of_pairs(data, {{3, 5}, {0, 7}, {3, 5}, {0, 2}}, AicMissing::drop);
    ASSERT_EQ(table.size(), 3u);
    const std::pair<int, int> order[] = {{0, 2}, {0, 7}, {3, 5}};
    for (size_t k = 0; k < table.size(); ++k) {
        EXPECT_EQ(std::make_pair(table[k].first, table[k].second), order[k]);
        const PairFacts* found = find_pair_facts(table, order[k].first, order[k].second);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(same_facts(*found, pair_facts(data, order[k].first, order[k].second, AicMissing::drop)));
    }
    EXPECT_EQ(find_pair_facts(table, 0, 5), nullptr);
    // Order within a pair counts: {3, 5} is in the table, {5, 3} is not found.
    EXPECT_EQ(find_pair_facts(table, 5, 3), nullptr);
    EXPECT_EQ(find_pair_facts({}, 0, 2), nullptr);
}

}  // namespace
