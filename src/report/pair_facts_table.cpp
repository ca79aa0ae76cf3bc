/*
 * Builds a table of pair facts sorted by locus pair and without duplicates, and looks a pair up in
 * it by binary search, which depends on that order.
 */
#include "report/pair_facts_table.h"

#include <algorithm>

std::vector<PairFacts> facts_of_pairs(const GenotypeData& data, std::vector<std::pair<int, int>> pairs,
                                           AicMissing aic_missing) {
    std::sort(pairs.begin(), pairs.end());
    // Removes only neighbouring equals, so the sort has to come first.
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<PairFacts> table;
    table.reserve(pairs.size());
    for (const auto& pair : pairs) table.push_back(pair_facts(data, pair.first, pair.second, aic_missing));
    return table;
}

const PairFacts* find_pair_facts(const std::vector<PairFacts>& table, int first, int second) {
    const auto at = std::lower_bound(table.begin(), table.end(), std::make_pair(first, second),
                                     [](const PairFacts& known, const std::pair<int, int>& key) {
                                         return std::make_pair(known.first, known.second) < key;
                                     });
    // The search stops at the first row not below the key: with rows (1, 2) and (1, 5), key (1, 3)
    // lands on (1, 5), hence the comparison.
    if (at == table.end() || at->first != first || at->second != second) return nullptr;
    return &*at;
}
