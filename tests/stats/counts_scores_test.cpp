// Contingency table, K2 score and chi-square test against the worked numbers
// and against per-sample counting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "stats/chi_square_score.h"
#include "stats/contingency_table.h"
#include "stats/k2_score.h"

namespace {

// A data set from rows of codes per sample plus a class label.
GenotypeData make_data(const std::vector<std::vector<int>>& codes, const std::vector<int>& labels) {
    GenotypeData data;
    // With no rows there is no width to read, so two loci are assumed; that keeps Combination{0,
    // 1} naming existing loci in the test on no samples.
    const int loci = codes.empty() ? 2 : static_cast<int>(codes[0].size());
    allocate_genotype_data(data, loci, static_cast<int>(codes.size()));
    for (size_t s = 0; s < codes.size(); ++s) {
        for (int c = 0; c < loci; ++c) set_genotype_code(data, c, static_cast<int>(s), codes[s][c]);
        set_class_label(data, static_cast<int>(s), labels[s]);
    }
    return data;
}

TEST(LogFactorial, SumsLogarithmsAndRefusesNegatives) {
    EXPECT_EQ(log_factorial(0), 0.0);
    EXPECT_EQ(log_factorial(1), 0.0);
    EXPECT_DOUBLE_EQ(log_factorial(2), std::log(2.0));
    EXPECT_DOUBLE_EQ(log_factorial(3), std::log(6.0));
    EXPECT_DOUBLE_EQ(log_factorial(5), std::log(120.0));
    // The capture has to start before the call that prints, and GetCapturedStdout ends it, so the
    // text compared is that of this one call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(log_factorial(-1), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal n, n should be a non-negative number.\n");
}

TEST(LogFactorial, TableHoldsExactlyTheSummedValues) {
    const LogFactorialTable table = make_log_factorial_table(3000);
    // Every n up to 200, then every 37th up to 2975. ASSERT_EQ on doubles allows no rounding
    // difference, so the table has to round exactly as log_factorial does.
    for (int n = 0; n <= 3000; n += (n < 200 ? 1 : 37)) ASSERT_EQ(table.values[n], log_factorial(n)) << n;
}

TEST(ContingencyTable, CountsCompleteSamplesPerCellAndClass) {
    // Codes (2, 1) with class 1 go to cell 7; a missing code enters no cell.
    const GenotypeData data = make_data({{2, 1}, {2, 1}, {0, 0}, {3, 1}, {1, 3}}, {1, 0, 0, 1, 1});
    const ContingencyTable t = build_contingency_table(data, Combination{{0, 1}});
    EXPECT_EQ(t.class_counts[1][7], 1.0);
    EXPECT_EQ(t.class_counts[0][7], 1.0);
    EXPECT_EQ(t.cell_totals[7], 2.0);
    EXPECT_EQ(t.class_counts[0][0], 1.0);
    // Of five samples three are called at both loci, so the cells sum to 3, while class_totals
    // still counts all five: 2 with label 0 and 3 with label 1.
    double total = 0;
    for (double v : t.cell_totals) total += v;
    EXPECT_EQ(total, 3.0);
    EXPECT_EQ(data.class_totals[0], 2);
    EXPECT_EQ(data.class_totals[1], 3);
}

// Sample counts on both sides of the 64-bit word boundaries.
TEST(ContingencyTable, MatchesPerSampleCountingAcrossWordBoundaries) {
    // The fixed seed makes every run draw the same codes. With codes 0 to 3 equally likely, a pair
    // loses about 7 in 16 samples to a missing code.
    std::mt19937 rng(11);
    for (int samples : {1, 63, 64, 65, 127, 128, 129, 1000}) {
        std::vector<std::vector<int>> codes(samples, std::vector<int>(3));
        std::vector<int> labels(samples);
        for (int s = 0; s < samples; ++s) {
            for (int& code : codes[s]) code = static_cast<int>(rng() % 4);
            labels[s] = static_cast<int>(rng() % 2);
        }
        const GenotypeData data = make_data(codes, labels);
        for (Combination pair : {Combination{{0, 1}}, Combination{{0, 2}}, Combination{{1, 2}}}) {
            ContingencyTable expected;
            for (int s = 0; s < samples; ++s) {
                const int a = codes[s][pair.locus[0]], b = codes[s][pair.locus[1]];
                if (a == 3 || b == 3) continue;
                expected.class_counts[labels[s]][a * 3 + b] += 1.0;
                expected.cell_totals[a * 3 + b] += 1.0;
            }
            const ContingencyTable got = build_contingency_table(data, pair);
            for (int cell = 0; cell < CELL_COUNT; ++cell) {
                ASSERT_EQ(got.class_counts[0][cell], expected.class_counts[0][cell]) << samples;
                ASSERT_EQ(got.class_counts[1][cell], expected.class_counts[1][cell]) << samples;
                ASSERT_EQ(got.cell_totals[cell], expected.cell_totals[cell]) << samples;
            }
        }
    }
}

// Lower is better. Each cell adds ln((n+1)!) - ln(controls!) - ln(cases!): two pure cells of 2
// give 2 * ln(3!/2!) = ln 9, one cell of 2 and 2 gives ln(5!/(2! * 2!)) = ln 30, and a table with
// no complete sample gives 0.
TEST(K2Score, SeparatingTableScoresBetter) {
    const LogFactorialTable lf = make_log_factorial_table(10);
    const GenotypeData separating = make_data({{0, 0}, {0, 0}, {1, 1}, {1, 1}}, {0, 0, 1, 1});
    EXPECT_DOUBLE_EQ(k2_score(build_contingency_table(separating, Combination{{0, 1}}), lf), 2 * std::log(3.0));
    const GenotypeData mixed = make_data({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 0, 1, 1});
    EXPECT_DOUBLE_EQ(k2_score(build_contingency_table(mixed, Combination{{0, 1}}), lf), std::log(30.0));
    const GenotypeData missing = make_data({{3, 0}, {1, 3}}, {0, 1});
    EXPECT_EQ(k2_score(build_contingency_table(missing, Combination{{0, 1}}), lf), 0.0);
}

TEST(ChiSquare, WorkedStatisticsAndPValues) {
    struct Case {
        std::vector<std::vector<int>> codes;
        std::vector<int> labels;
        double statistic, p;
    };
    // Expected counts use the class totals of all samples, also those with a missing code. In the
    // second case these are 2 and 3 of 5, so a cell of 2 expects 0.8 and 1.2; the cells add 3 and
    // 4/3, which is 13/3. In the last case class 0 is empty, and its zero expectations must add 0,
    // not NaN.
    const Case cases[] = {
        {{{0, 0}, {0, 0}, {1, 1}, {1, 1}}, {0, 0, 1, 1}, 4.0, 0.857123},
        {{{0, 0}, {0, 0}, {1, 1}, {1, 1}, {3, 1}}, {0, 0, 1, 1, 1}, 13.0 / 3.0, 0.825867},
        {{{0, 0}, {0, 1}, {0, 0}, {0, 1}}, {0, 0, 1, 1}, 0.0, 1.0},
        {{{3, 0}, {1, 3}, {3, 3}}, {0, 1, 1}, 0.0, 1.0},
        {{{0, 0}, {1, 1}, {2, 2}}, {1, 1, 1}, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        const GenotypeData data = make_data(c.codes, c.labels);
        const double statistic =
            chi_square_score(build_contingency_table(data, Combination{{0, 1}}), data.class_totals, data.sample_count);
        EXPECT_NEAR(statistic, c.statistic, 1e-12);
        // The p-values have 8 degrees of freedom: at 4.0, exp(-2) * (1 + 2 + 2 + 4/3) = 0.857123.
        // They are written to six decimals, hence the tolerance of 5e-7.
        EXPECT_NEAR(chi_square_p_value(statistic), c.p, 5e-7);
    }
    EXPECT_EQ(chi_square_p_value(0.0), 1.0);
    EXPECT_EQ(chi_square_p_value(5000.0), 0.0);
}

TEST(ChiSquare, NoSamplesGivesZero) {
    const GenotypeData empty = make_data({}, {});
    EXPECT_EQ(chi_square_score(build_contingency_table(empty, Combination{{0, 1}}), empty.class_totals, 0), 0.0);
}

}  // namespace
