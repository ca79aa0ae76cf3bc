#include "search/interaction_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/aic_kernel.h"
#include "support/generated_data.h"
#include "support/same_bits.h"

namespace {

// The literal screen: every pair of the union in the space, its test from
// the joint codes of its samples one by one (the follow-up's way), the
// pairs below the threshold sorted by p-value, ties in pair order.
std::vector<InteractionPair> literal_screen(const GenotypeData& data, const std::vector<int>& loci,
                                            const PairSpace* space, double alpha, FirthUse firth, int64_t& tested) {
    std::vector<InteractionPair> all;
    std::vector<uint8_t> codes(static_cast<size_t>(aic_code_buffer_size(data.sample_count)) + 1);
    for (size_t i = 0; i < loci.size(); ++i)
        for (size_t j = i + 1; j < loci.size(); ++j) {
            if (space && !in_pair_space(*space, loci[i], loci[j])) continue;
            uint32_t counts[AIC_JOINT_CODES];
            aic_build_joint_codes(data, Combination{{loci[i], loci[j]}}, codes.data(), counts);
            aic_complete_case_counts(counts);
            const InteractionTest test = interaction_test(counts, diagnose_design(counts), firth);
            all.push_back(InteractionPair{loci[i], loci[j], test.defined ? test.statistic : std::nan(""),
                                          test.defined ? test.p_value : std::nan("")});
        }
    tested = static_cast<int64_t>(all.size());
    const double threshold = alpha / static_cast<double>(all.size());
    std::vector<InteractionPair> passed;
    for (const InteractionPair& pair : all)
        if (pair.p_value < threshold) passed.push_back(pair);
    std::sort(passed.begin(), passed.end(), [](const InteractionPair& a, const InteractionPair& b) {
        if (a.p_value != b.p_value) return a.p_value < b.p_value;
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return passed;
}

// The cells' tests against the samples' on missing calls, rare genotypes
// (separation: Firth's fits, or no test) and duplicated loci (a singular
// design, and exact ties of the p-value), across the threads and a pair
// space; a level that lets every defined test through checks the order,
// a small one the cut.
TEST(InteractionScreen, TheCellsGiveTheTestsOfTheSamplesOnAnyNumberOfThreads) {
    const GenotypeData data =
        generated_data("--loci 70 --samples 260 --seed 5 --missing 0.08 --rare 3,9,40 --duplicate 2:11,2:12 "
                       "--planted 4,30");
    std::vector<int> loci;
    for (int locus = 0; locus < 70; locus += 1 + locus % 3) loci.push_back(locus);
    PairSpaceRequest request;
    request.rule = PairRule::a_by_b;
    request.in_a.assign(70, false);
    request.in_b.assign(70, true);
    for (int locus = 0; locus < 35; ++locus) request.in_a[static_cast<size_t>(locus)] = true;
    const PairSpace space = make_pair_space(70, request);
    int checked = 0, passed_somewhere = 0;
    for (const PairSpace* within : {static_cast<const PairSpace*>(nullptr), &space})
        for (const FirthUse firth : {FirthUse::fallback, FirthUse::no})
            for (const double alpha : {1e9, 0.05}) {
                int64_t tested = 0;
                const std::vector<InteractionPair> expected = literal_screen(data, loci, within, alpha, firth, tested);
                passed_somewhere += !expected.empty() && alpha < 1;
                for (const int threads : {1, 4}) {
                    SCOPED_TRACE(testing::Message() << "threads " << threads << ", alpha " << alpha);
                    InteractionScreenOptions options;
                    options.alpha = alpha;
                    options.firth = firth;
                    options.space = within;
                    options.threads = threads;
                    int64_t last = -1;
                    options.on_tested = [&](int64_t done, int64_t of) {
                        EXPECT_EQ(of, tested);
                        last = std::max(last, done);
                    };
                    const InteractionScreen screen = interaction_screen(data, loci, options);
                    EXPECT_EQ(screen.tested, tested);
                    EXPECT_EQ(last, tested);
                    ASSERT_EQ(screen.passed.size(), expected.size());
                    for (size_t k = 0; k < expected.size(); ++k) {
                        EXPECT_EQ(screen.passed[k].first, expected[k].first) << k;
                        EXPECT_EQ(screen.passed[k].second, expected[k].second) << k;
                        EXPECT_TRUE(same_bits(screen.passed[k].statistic, expected[k].statistic)) << k;
                        EXPECT_TRUE(same_bits(screen.passed[k].p_value, expected[k].p_value)) << k;
                    }
                    ++checked;
                }
            }
    EXPECT_EQ(checked, 16);
    EXPECT_GT(passed_somewhere, 0);
}

}  // namespace
