// The scan with and without leaving out the fits of dominated pairs: the
// fronts must be the same bits (indices, K2, AIC) for every thread count and
// either treatment of missing calls, the
// counts must add up and be the same on every run and thread count, and the
// data sets on which pruning is the point must actually prune. The data sets put the decision on its edges: duplicated
// loci (exact ties with front members), near copies (pairs just above a
// front member), planted and near-separating pairs, rare genotypes and few
// samples (infinite and NaN AICs), near-singular designs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/combinations.h"
#include "search/scoring_pass.h"
#include "stats/aic_kernel.h"
#include "stats/joint_counts.h"
#include "support/generated_data.h"

namespace {

std::vector<ScoredPair> scan(const GenotypeData& data, AicMissing missing, int threads, bool prune,
                             ScanCounts& counts, bool class_order_copy = true) {
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const ScoringRange all{0, binomial_coefficient(data.locus_count, 2)};
    ScanOptions options;
    options.threads = threads;
    options.aic_missing = missing;
    options.prune_fits = prune;
    options.counts = &counts;
    options.class_order_copy = class_order_copy;
    return sorted_members(score_pairs(data, log_factorials, all, options));
}

void expect_same_bits(const std::vector<ScoredPair>& a, const std::vector<ScoredPair>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].index, b[i].index) << what << " member " << i;
        EXPECT_EQ(std::memcmp(&a[i].k2, &b[i].k2, sizeof(double)), 0) << what << " member " << i;
        EXPECT_EQ(std::memcmp(&a[i].aic, &b[i].aic, sizeof(double)), 0) << what << " member " << i;
    }
}

TEST(BlockScoring, PruningChangesNoBitOfTheFront) {
    struct Case {
        const char* what;
        std::string args;
        bool must_prune;
    };
    const Case cases[] = {
        {"null", "--loci 70 --samples 900 --seed 31 --missing 0.01", true},
        {"planted, near copies just above it, a duplicate tying it",
         "--loci 60 --samples 700 --seed 32 --missing 0.01 --planted 3,8 --near-duplicate 3:20,3:21,8:22,8:23,8:24 "
         "--duplicate 3:40",
         true},
        {"near separation", "--loci 30 --samples 400 --seed 33 --planted 1,2 --effect 0.49", false},
        {"few samples, rare genotypes", "--loci 30 --samples 14 --seed 34 --missing 0.1 --rare 2,5,9", false},
        {"near-singular", "--loci 40 --samples 300 --seed 35 --rare 1,4,6,8 --constant 2 --missing 0.02", false},
        {"duplicates", "--loci 40 --samples 500 --seed 36 --duplicate 1:2,1:7,4:5,4:15 --missing 0.02", true},
        {"null 1:2", "--loci 50 --samples 900 --seed 37 --missing 0.01 --cases 300 --controls 600", true},
        {"null 1:3", "--loci 50 --samples 800 --seed 38 --missing 0.01 --cases 200 --controls 600", true},
        {"null 1:5", "--loci 50 --samples 900 --seed 39 --missing 0.02 --cases 150 --controls 750", true},
        {"null 1:10", "--loci 50 --samples 1100 --seed 40 --cases 100 --controls 1000", true},
        {"NaN on the front, 1:2", "--loci 16 --samples 30 --seed 6 --rare 2,5,9 --missing 0.1 --cases 10 --controls 20",
         false},
        {"near separation 1:3", "--loci 30 --samples 400 --seed 41 --planted 1,2 --effect 0.49 --cases 100 --controls 300",
         false},
    };
    for (const Case& c : cases) {
        const GenotypeData data = generated_data(c.args);
        for (const AicMissing missing : {AicMissing::keep, AicMissing::drop}) {
            const int64_t pairs = binomial_coefficient(data.locus_count, 2);
            const std::string mode = missing == AicMissing::keep ? ", missing kept" : ", missing dropped";
            ScanCounts full_counts;
            const std::vector<ScoredPair> full = scan(data, missing, 1, false, full_counts);
            EXPECT_EQ(full_counts.pairs_scored, pairs) << c.what << mode;
            EXPECT_EQ(full_counts.exact_fits, pairs) << c.what << mode;
            EXPECT_EQ(full_counts.fits_skipped, 0) << c.what << mode;
            ScanCounts first_counts;
            for (int threads : {1, 3, 8, 8}) {
                const std::string what = std::string(c.what) + mode + ", threads " + std::to_string(threads);
                ScanCounts counts;
                expect_same_bits(scan(data, missing, threads, true, counts), full, what);
                EXPECT_EQ(counts.pairs_scored, pairs) << what;
                EXPECT_EQ(counts.exact_fits + counts.fits_skipped, pairs) << what;
                // What the scan reports does not depend on the threads'
                // timing: the same fits are left out on every run.
                if (threads == 1) first_counts = counts;
                EXPECT_EQ(counts.fits_skipped, first_counts.fits_skipped) << what;
                if (c.must_prune) {
                    EXPECT_GT(counts.fits_skipped, pairs / 2) << what;
                }
            }
            // Counted from the data's own planes, as without room for the
            // class-ordered copy: the same front and the same counts.
            ScanCounts own_counts;
            expect_same_bits(scan(data, missing, 3, true, own_counts, false), full,
                             std::string(c.what) + mode + ", without the class-ordered copy");
            EXPECT_EQ(own_counts.fits_skipped, first_counts.fits_skipped) << c.what << mode;
        }
    }
}

TEST(BlockScoring, JointCountsFromTheTableAreTheCountedOnes) {
    for (const char* args : {"--loci 6 --samples 129 --seed 41 --missing 0.2", "--loci 5 --samples 64 --seed 42",
                             "--loci 4 --samples 1 --seed 43 --missing 0.5", "--loci 4 --samples 0 --seed 44"}) {
        const GenotypeData data = generated_data(args);
        const LocusMargins margins = make_locus_margins(data);
        std::vector<uint8_t> codes(aic_code_buffer_size(data.sample_count) + 1);
        for (int a = 0; a < data.locus_count; ++a)
            for (int b = a + 1; b < data.locus_count; ++b) {
                const Combination pair{{a, b}};
                uint32_t counted[AIC_JOINT_CODES], derived[AIC_JOINT_CODES];
                aic_build_joint_codes(data, pair, codes.data(), counted);
                joint_counts_from_table(data, margins, pair, build_contingency_table(data, pair), derived);
                for (int code = 0; code < AIC_JOINT_CODES; ++code)
                    EXPECT_EQ(derived[code], counted[code]) << args << " pair " << a << "," << b << " code " << code;
            }
    }
}

}  // namespace
