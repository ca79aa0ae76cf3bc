#include "search/chi_square_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/combinations.h"

namespace {

std::vector<ScoredPair> front_of(int loci, const std::vector<std::pair<int, int>>& pairs) {
    std::vector<ScoredPair> front;
    for (const auto& p : pairs)
        front.push_back(ScoredPair{pair_index(loci, p.first, p.second), 0.0, 0.0});
    return front;
}

TEST(ChiSquareScreen, UnionOfTheFrontsLoci) {
    struct Case {
        std::vector<std::pair<int, int>> front;
        std::vector<int> locus_union;
    };
    const Case cases[] = {
        {{}, {}},
        {{{3, 8}}, {3, 8}},
        {{{1, 4}, {2, 4}}, {1, 2, 4}},
        {{{0, 3}, {1, 2}}, {0, 1, 2, 3}},
        {{{2, 5}, {3, 5}}, {2, 3, 5}},
        {{{0, 9}, {0, 1}, {8, 9}}, {0, 1, 8, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(front_locus_union(front_of(10, c.front), 10), c.locus_union);
}

// Every sample is in the class of its first code's parity, so every pair with
// locus 0 is strongly associated and the others are not.
GenotypeData associated_data() {
    GenotypeData data;
    allocate_genotype_data(data, 4, 200);
    for (int s = 0; s < 200; ++s) {
        const int label = s % 2;
        set_genotype_code(data, 0, s, label * 2);
        set_genotype_code(data, 1, s, (s / 2) % 3);
        set_genotype_code(data, 2, s, (s / 6) % 3);
        set_genotype_code(data, 3, s, (s / 18) % 3);
        set_class_label(data, s, label);
    }
    return data;
}

// The pairs of `loci` that pass the screen at `threshold`, in the order they
// are tested.
std::vector<ScreenedPair> passing_pairs(const GenotypeData& data, const std::vector<int>& loci, double threshold,
                                           const ScreenProgress& on_tested = nullptr) {
    std::vector<ScreenedPair> passing;
    test_union_pairs(
        data, loci,
        [&](int first, int second, double statistic, double p) {
            if (passes_screen(p, threshold)) passing.push_back(ScreenedPair{first, second, statistic, p});
        },
        on_tested);
    return passing;
}

TEST(ChiSquareScreen, VisitsPairsInOrderAndComparesStrictly) {
    const GenotypeData data = associated_data();
    std::vector<std::pair<int, int>> visited;
    for (const ScreenedPair& p : passing_pairs(data, {0, 1, 2, 3}, 2.0)) visited.emplace_back(p.first, p.second);
    // A threshold above every p-value reports every pair, in visiting order.
    const std::vector<std::pair<int, int>> all = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    EXPECT_EQ(visited, all);

    const std::vector<ScreenedPair> significant = passing_pairs(data, {0, 1, 2, 3}, 1e-6);
    ASSERT_EQ(significant.size(), 3u);
    for (const ScreenedPair& p : significant) EXPECT_EQ(p.first, 0);
    EXPECT_EQ(significant[0].p_value, 0.0);  // a statistic of 200 leaves no upper tail in doubles

    // A p-value equal to the threshold is not below it.
    const std::vector<ScreenedPair> none = passing_pairs(data, {0, 1, 2, 3}, 0.0);
    EXPECT_TRUE(none.empty());
}

// Strictly below the threshold passes; equal, above or not a number does not.
TEST(ChiSquareScreen, VerdictOfOnePValue) {
    struct Case {
        double p_value;
        double threshold;
        bool passes;
    };
    const Case cases[] = {
        {1e-9, 1e-8, true}, {1e-8, 1e-8, false}, {1e-7, 1e-8, false}, {0.0, 0.0, false}, {0.0, 1e-300, true},
        {NAN, 1.0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(passes_screen(c.p_value, c.threshold), c.passes) << c.p_value;
}

// The progress count goes 0, 1, ... up to all pairs of the union, each
// with the number of all pairs.
TEST(ChiSquareScreen, ProgressCountsEveryTestedPair) {
    const GenotypeData data = associated_data();
    for (const std::vector<int>& loci : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{2}, std::vector<int>{}}) {
        std::vector<int64_t> counts;
        int64_t all = -1;
        passing_pairs(data, loci, 2.0, [&](int64_t tested, int64_t of) {
            counts.push_back(tested);
            all = of;
        });
        const int64_t expected = loci.size() < 2 ? 0 : int64_t(loci.size()) * int64_t(loci.size() - 1) / 2;
        EXPECT_EQ(all, expected);
        ASSERT_EQ(counts.size(), static_cast<size_t>(expected + 1));
        for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], static_cast<int64_t>(i));
    }
}

}  // namespace
