/*
 * Tests pairs of loci drawn from the front with the chi-square statistic. The loci of the front's
 * pairs are merged into one ascending list, and every pair within that list, or only those a pair
 * space admits, is tabulated, scored and handed to the caller's visitor along with its p-value.
 * Nothing is filtered by significance here.
 */
#include "search/chi_square_screen.h"

#include <algorithm>

#include "base/combinations.h"
#include "stats/chi_square_score.h"
#include "stats/contingency_table.h"

// A front of (2,7) and (2,5) gives 2, 5, 7, so the pair (5,7) is tested later although it is not
// on the front.
std::vector<int> front_locus_union(const std::vector<ScoredPair>& front, int locus_count) {
    std::vector<int> loci;
    loci.reserve(front.size() * 2);
    for (const ScoredPair& member : front) {
        const LocusPair pair = pair_at(locus_count, member.index);
        loci.push_back(pair.first);
        loci.push_back(pair.second);
    }
    // unique drops only adjacent repeats, hence the sort first; the order also makes first <
    // second in each pair visited.
    std::sort(loci.begin(), loci.end());
    loci.erase(std::unique(loci.begin(), loci.end()), loci.end());
    return loci;
}

void test_union_pairs(const GenotypeData& data, const std::vector<int>& locus_union,
                      const std::function<void(int first, int second, double statistic, double p_value)>& visit,
                      const ScreenProgress& on_tested) {
    test_union_pairs_in_space(data, locus_union, nullptr, visit, on_tested);
}

int64_t pairs_in_space(const PairSpace& space, const std::vector<int>& locus_union) {
    int64_t pairs = 0;
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < locus_union.size(); ++i)
        for (size_t j = i + 1; j < locus_union.size(); ++j) pairs += in_pair_space(space, locus_union[i], locus_union[j]);
    return pairs;
}

void test_union_pairs_in_space(
    const GenotypeData& data, const std::vector<int>& locus_union, const PairSpace* space,
    const std::function<void(int first, int second, double statistic, double p_value)>& visit,
    const ScreenProgress& on_tested) {
    const size_t u = locus_union.size();
    // The total for progress: 4 loci without a space give 4 * 3 / 2 = 6. Fewer than two loci give
    // 0.
    const int64_t pairs = space                  ? pairs_in_space(*space, locus_union)
                          : u < 2                ? 0
                                                 : static_cast<int64_t>(u) * static_cast<int64_t>(u - 1) / 2;
    int64_t tested = 0;
    if (on_tested) on_tested(0, pairs);
    for (size_t i = 0; i + 1 < u; ++i)
        for (size_t j = i + 1; j < u; ++j) {
            // The same test as in pairs_in_space, so that the tested count ends exactly at the
            // announced total.
            if (space && !in_pair_space(*space, locus_union[i], locus_union[j])) continue;
            const Combination pair{{locus_union[i], locus_union[j]}};
            const double statistic =
                chi_square_score(build_contingency_table(data, pair), data.class_totals, data.sample_count);
            visit(pair.locus[0], pair.locus[1], statistic, chi_square_p_value(statistic));
            if (on_tested) on_tested(++tested, pairs);
        }
}
