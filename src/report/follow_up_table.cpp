/*
 * Builds a table of facts per pair of loci, ordered by (first, second), and finds a pair in it by
 * binary search. The search relies on the order that the build leaves, so entries must not be
 * moved or appended out of order in between.
 */
#include "report/follow_up_table.h"

#include <algorithm>

#include "base/parallel_for.h"

std::vector<PairFollowUp> follow_ups_of_pairs(const GenotypeData& data, std::vector<std::pair<int, int>> pairs,
                                              AicMissing aic_missing, FirthUse firth,
                                              const AdjustedFitContext* adjusted, int threads) {
    // Sorting brings repeats side by side, as std::unique needs: (2,5), (1,3), (2,5) becomes
    // (1,3), (2,5).
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<PairFollowUp> table(pairs.size());
    // Each pair into its own slot: the table does not depend on the threads.
    parallel_for(threads, static_cast<int64_t>(pairs.size()), [&](int, int64_t k) {
        const auto& pair = pairs[static_cast<size_t>(k)];
        PairFollowUp& facts = table[static_cast<size_t>(k)];
        facts = pair_follow_up(data, pair.first, pair.second, aic_missing, firth);
        if (adjusted) facts.adjusted = adjusted_follow_up(*adjusted, pair.first, pair.second, firth);
    });
    return table;
}

const PairFollowUp* find_follow_up(const std::vector<PairFollowUp>& table, int first, int second) {
    const auto at = std::lower_bound(table.begin(), table.end(), std::make_pair(first, second),
                                     [](const PairFollowUp& known, const std::pair<int, int>& key) {
                                         return std::make_pair(known.first, known.second) < key;
                                     });
    // The search stops at the first entry not below the key, which may be a later pair: (1,4)
    // sought in (1,3), (2,5) lands on (2,5).
    if (at == table.end() || at->first != first || at->second != second) return nullptr;
    return &*at;
}
