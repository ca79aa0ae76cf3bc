// The one pass over a pair's counts against the separate functions it
// stands for, kept as its oracle: K2 from the table as doubles, the joint
// counts from the table (complete-case counts for `drop`) and the saturated
// bound of those counts, to the bit, on every pair of data sets that reach
// each regime of the counts: empty cells and constant loci, every call
// missing at a locus, one class empty or nearly so, no sample at all, and
// counts large enough for the long sums; with a k ln k table that covers
// the counts and with one too short for some.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/splitmix64.h"
#include "stats/aic_bound.h"
#include "stats/contingency_complete.h"
#include "stats/pair_count_scores.h"
#include "support/same_bits.h"

namespace {

struct DataCase {
    const char* what;
    int samples;
    double case_share;  // probability that a sample is a case
    uint64_t seed;
};

// Loci of every kind, one per row: allele frequency and share of missing
// calls. Frequency 0 makes a constant locus, 1 one of code 2 alone; a share
// of 1 leaves a locus without a call, 0 gives the nested counting its pairs.
constexpr double LOCUS_KINDS[][2] = {{0.3, 0.0},  {0.5, 0.01}, {0.0, 0.0},  {1.0, 0.0},   {0.05, 0.2},
                                     {0.4, 1.0},  {0.2, 0.0},  {0.5, 0.5},  {0.01, 0.01}, {0.45, 0.0}};
constexpr int LOCI = static_cast<int>(sizeof LOCUS_KINDS / sizeof LOCUS_KINDS[0]);

GenotypeData case_data(const DataCase& c) {
    SplitMix64 random{c.seed};
    GenotypeData data;
    allocate_genotype_data(data, LOCI, c.samples);
    for (int s = 0; s < c.samples; ++s) {
        for (int locus = 0; locus < LOCI; ++locus) {
            const double f = LOCUS_KINDS[locus][0], missing = LOCUS_KINDS[locus][1];
            const int code = random.uniform() < missing ? MISSING_GENOTYPE
                                                        : (random.uniform() < f) + (random.uniform() < f);
            set_genotype_code(data, locus, s, code);
        }
        set_class_label(data, s, random.uniform() < c.case_share);
    }
    return data;
}

TEST(PairCountScores, AreTheBitsOfTheSeparateFunctions) {
    const DataCase cases[] = {
        {"balanced", 130, 0.5, 11},         {"one class only", 97, 0.0, 12},  {"cases only", 64, 1.0, 13},
        {"rare cases", 700, 0.02, 14},      {"one sample", 1, 0.5, 15},       {"no sample", 0, 0.5, 16},
        {"word boundary", 513, 0.5, 17},    {"large counts", 20000, 0.3, 18}, {"few samples", 5, 0.5, 19},
    };
    for (const DataCase& c : cases) {
        const GenotypeData data = case_data(c);
        const LocusMargins margins = make_locus_margins(data);
        const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
        const XLogXTable covering = make_x_log_x_table(data.sample_count);
        const XLogXTable short_table = make_x_log_x_table(data.sample_count / 2);
        for (const AicMissing missing : {AicMissing::keep, AicMissing::drop})
            for (const XLogXTable* x_log_x : {&covering, &short_table}) {
                const PairCountTables tables{data, margins, log_factorials, *x_log_x, missing};
                for (int a = 0; a < LOCI; ++a)
                    for (int b = 0; b < LOCI; ++b) {
                        if (a == b) continue;
                        const Combination pair{{a, b}};
                        const std::string what = std::string(c.what) +
                                                 (missing == AicMissing::drop ? ", drop" : ", keep") +
                                                 (x_log_x == &covering ? "" : ", short table") + ", pair " +
                                                 std::to_string(a) + "," + std::to_string(b);
                        const ContingencyTable table = build_contingency_table(data, pair);
                        uint32_t expected[AIC_JOINT_CODES];
                        joint_counts_from_table(data, margins, pair, table, expected);
                        if (missing == AicMissing::drop) aic_complete_case_counts(expected);

                        uint32_t joint[AIC_JOINT_CODES];
                        const PairCountScores scores =
                            score_pair_counts(tables, pair, count_pair_cells(data, margins, pair), joint);
                        EXPECT_TRUE(same_bits(scores.k2, k2_score(table, log_factorials))) << what;
                        for (int code = 0; code < AIC_JOINT_CODES; ++code)
                            EXPECT_EQ(joint[code], expected[code]) << what << ", code " << code;
                        // Every saturated bound is above -inf: the separate
                        // function says so exactly where the table covers.
                        const bool covered = aic_saturated_bound_exceeds(
                            expected, -std::numeric_limits<double>::infinity(), x_log_x);
                        EXPECT_EQ(scores.bounded, covered) << what;
                        if (covered) {
                            EXPECT_TRUE(same_bits(scores.saturated_bound, aic_saturated_bound(expected, *x_log_x)))
                                << what;
                        }
                    }
            }
    }
}

// Each way of reaching the decision is taken somewhere above, so that no
// branch of the pass goes unchecked: the nested counts (both loci called in
// every sample), the table too short, and a bound that is not 8 alone.
TEST(PairCountScores, TheCasesReachEveryBranch) {
    const GenotypeData data = case_data({"large counts", 20000, 0.3, 18});
    const LocusMargins margins = make_locus_margins(data);
    EXPECT_TRUE(locus_has_every_call(data, margins, 0) && locus_has_every_call(data, margins, 2));
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const XLogXTable short_table = make_x_log_x_table(data.sample_count / 2);
    const XLogXTable covering = make_x_log_x_table(data.sample_count);
    uint32_t joint[AIC_JOINT_CODES];
    const Combination pair{{0, 1}};
    const CellCounts cells = count_pair_cells(data, margins, pair);
    EXPECT_FALSE(score_pair_counts({data, margins, log_factorials, short_table, AicMissing::keep}, pair, cells, joint)
                     .bounded);
    const PairCountScores scores =
        score_pair_counts({data, margins, log_factorials, covering, AicMissing::keep}, pair, cells, joint);
    EXPECT_TRUE(scores.bounded);
    EXPECT_GT(scores.saturated_bound, 1000.0);
}

}  // namespace
