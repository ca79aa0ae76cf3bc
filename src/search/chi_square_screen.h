#pragma once
// The screen of the front's loci: every pair of loci that occur in the
// nondominated set is tested with the chi-square test, and the pairs whose
// p-value lies strictly below the Bonferroni threshold are reported.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/genotype_data.h"
#include "search/nondominated_front.h"
#include "search/pair_space.h"

// The distinct loci of the front's pairs, ascending.
std::vector<int> front_locus_union(const std::vector<ScoredPair>& front, int locus_count);

struct ScreenedPair {
    int first;
    int second;
    double statistic;
    double p_value;
};

// The screen's verdict on a tested pair: its p-value strictly below the
// Bonferroni threshold (alpha / all pairs). A NaN p-value never passes.
inline bool passes_screen(double p_value, double threshold) { return threshold > p_value; }

// Pairs tested so far of all pairs to test, for a progress display.
using ScreenProgress = std::function<void(int64_t tested, int64_t of)>;

// Tests the pairs (union[i], union[j]), i < j, in that order and calls
// `visit` with each pair, its statistic and its p-value. `on_tested`, when
// given, hears of 0 tested before the first pair and of every pair.
void test_union_pairs(const GenotypeData& data, const std::vector<int>& locus_union,
                      const std::function<void(int first, int second, double statistic, double p_value)>& visit,
                      const ScreenProgress& on_tested = nullptr);

// The same for the pairs of the union that are in `space` (every pair when
// it is null), in the same order.
void test_union_pairs_in_space(
    const GenotypeData& data, const std::vector<int>& locus_union, const PairSpace* space,
    const std::function<void(int first, int second, double statistic, double p_value)>& visit,
    const ScreenProgress& on_tested = nullptr);

// The pairs of the union that are in `space`.
int64_t pairs_in_space(const PairSpace& space, const std::vector<int>& locus_union);
