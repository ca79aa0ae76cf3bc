#include "report/report_gathering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "base/combinations.h"
#include "search/chi_square_screen.h"
#include "search/pair_sample.h"
#include "stats/pair_follow_up.h"
#include "search/scoring_pass.h"
#include "support/random_genotypes.h"

namespace {


bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What the page shows must be what the run found: the front and the pairs
// that pass the screen as the results file has them, the sample off the
// front, and a p-value for every screened pair that agrees with the screen.
TEST(ReportGathering, GathersWhatTheRunFound) {
    for (const int loci : {2, 40, 230}) {
        const GenotypeData data = random_genotype_data(loci, 150, static_cast<uint64_t>(loci));
        const double alpha = 1e4;  // enough pairs pass for the flags to be tested
        const int64_t combinations = binomial_coefficient(loci, 2);
        const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
        const double threshold = alpha / static_cast<double>(combinations);
        const std::vector<ScoredPair> front =
            sorted_members(score_pairs(data, log_factorials, ScoringRange{0, combinations}, ScanOptions{2, nullptr}));
        const std::vector<int> locus_union = front_locus_union(front, loci);
        std::vector<ScreenedPair> significant;
        test_union_pairs(data, locus_union, [&](int first, int second, double statistic, double p) {
            if (threshold > p) significant.push_back(ScreenedPair{first, second, statistic, p});
        });
        ASSERT_FALSE(significant.empty()) << loci;

        // The record as the run makes it: every tested pair, the passed ones
        // with their scores.
        ScreenRecord record;
        record.loci = locus_union;
        record.threshold = threshold;
        test_union_pairs(data, locus_union, [&](int first, int second, double statistic, double p) {
            record.tested_pairs.push_back(ScreenedPair{first, second, statistic, p});
            if (threshold > p) record.passed.push_back(PassedPair{ScreenedPair{first, second, statistic, p}});
        });
        const ReportChoice chosen = choose_report_pairs(data, front, record);
        score_passed_pairs(record, loci, front, chosen.shown_passed, [&](const std::vector<int64_t>& indices) {
            return score_listed_pairs(data, log_factorials, indices, 1, AicMissing::keep);
        });

        // What the run layer knows: a data file that is not there.
        ReportRun run;
        run.data_path = "no-such-file.csv";
        run.pairs_scored = combinations;
        run.bonferroni_threshold = threshold;
        run.threads = 3;
        const std::vector<PairFollowUp> facts =
            follow_ups_of_pairs(data, shown_front_pairs(chosen), AicMissing::keep);
        const ReportContent content =
            gather_report_content(run, data, log_factorials, front, record, chosen, facts, AicMissing::keep);

        std::set<std::pair<std::string, std::string>> passing;
        for (const ScreenedPair& p : significant)
            passing.insert({data.locus_names[p.first], data.locus_names[p.second]});
        ASSERT_EQ(content.front.size(), front.size());
        for (size_t k = 0; k < front.size(); ++k) {
            const LocusPair pair = pair_at(loci, front[k].index);
            const ReportPair& shown = content.front[k];
            EXPECT_EQ(shown.first, data.locus_names[pair.first]);
            EXPECT_EQ(shown.second, data.locus_names[pair.second]);
            EXPECT_TRUE(same_bits(shown.k2, front[k].k2) && same_bits(shown.aic, front[k].aic));
            EXPECT_EQ(shown.significant, passing.count({shown.first, shown.second}) == 1) << shown.first;
        }

        // Each passed pair with the scores that scoring it alone gives,
        // whether they came from the front or were scored for the report.
        ASSERT_EQ(content.significant.size(), significant.size());
        std::vector<int64_t> indices;
        for (const ScreenedPair& p : significant) indices.push_back(pair_index(loci, p.first, p.second));
        const std::vector<ScoredPair> alone = score_listed_pairs(data, log_factorials, indices, 1, AicMissing::keep);
        for (size_t k = 0; k < significant.size(); ++k) {
            const ReportSignificantPair& p = content.significant[k];
            EXPECT_EQ(p.first, data.locus_names[significant[k].first]);
            EXPECT_EQ(p.second, data.locus_names[significant[k].second]);
            EXPECT_TRUE(same_bits(p.statistic, significant[k].statistic) && same_bits(p.p_value, significant[k].p_value));
            EXPECT_TRUE(same_bits(p.k2, alone[k].k2) && same_bits(p.aic, alone[k].aic)) << p.first << " " << p.second;
            const bool on_front = std::any_of(content.front.begin(), content.front.end(), [&](const ReportPair& f) {
                return f.first == p.first && f.second == p.second;
            });
            EXPECT_EQ(p.on_front, on_front) << p.first << " " << p.second;
        }

        // Up to 20,000 pairs spread over the scan, none of them on the front.
        const int64_t expected_sample = std::min<int64_t>(combinations, REPORT_SAMPLE_PAIRS);
        EXPECT_LE(static_cast<int64_t>(content.sample.size()), expected_sample) << loci;
        EXPECT_GE(static_cast<int64_t>(content.sample.size() + front.size()), expected_sample) << loci;

        ASSERT_EQ(content.screen.loci.size(), locus_union.size());
        ASSERT_EQ(static_cast<int64_t>(content.screen.p_values.size()),
                  binomial_coefficient(static_cast<int64_t>(locus_union.size()), 2));
        const size_t below = static_cast<size_t>(std::count_if(
            content.screen.p_values.begin(), content.screen.p_values.end(), [&](double p) { return threshold > p; }));
        EXPECT_EQ(below, significant.size()) << loci;

        EXPECT_EQ(content.run.pairs_scored, combinations);
        EXPECT_EQ(content.run.threads, 3);
        EXPECT_EQ(content.run.cases + content.run.controls, 150);
        EXPECT_FALSE(content.run.data_bytes.has_value());  // the file is not there
        EXPECT_FALSE(content.run.fits_skipped.has_value());
    }
}

}  // namespace
