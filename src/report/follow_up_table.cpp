#include "report/follow_up_table.h"

#include <algorithm>

std::vector<PairFollowUp> follow_ups_of_pairs(const GenotypeData& data, std::vector<std::pair<int, int>> pairs,
                                           AicMissing aic_missing) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<PairFollowUp> table;
    table.reserve(pairs.size());
    for (const auto& pair : pairs) table.push_back(pair_follow_up(data, pair.first, pair.second, aic_missing));
    return table;
}

const PairFollowUp* find_follow_up(const std::vector<PairFollowUp>& table, int first, int second) {
    const auto at = std::lower_bound(table.begin(), table.end(), std::make_pair(first, second),
                                     [](const PairFollowUp& known, const std::pair<int, int>& key) {
                                         return std::make_pair(known.first, known.second) < key;
                                     });
    if (at == table.end() || at->first != first || at->second != second) return nullptr;
    return &*at;
}
