// A scan stopped anywhere and resumed over the gaps that it left, on any
// number of threads and in any number of shares, gives the front of an
// uninterrupted scan, and its record holds exactly the pairs it scored and
// their front.
#include "search/scan_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/combinations.h"
#include "search/scoring_pass.h"
#include "support/front_text.h"
#include "support/random_genotypes.h"

namespace {

TEST(ScanRecord, AResumedScanEndsWithTheFrontOfAnUninterruptedOne) {
    const GenotypeData data = random_coded_data(40, 90, 5, 7);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const int64_t combinations = binomial_coefficient(data.locus_count, 2);
    const std::string whole =
        exact_front_text(sorted_members(score_pairs(data, log_factorials, ScoringRange{0, combinations}, ScanOptions{})));

    // Scored before the stop: a prefix and scattered blocks.
    const std::vector<std::vector<ScoringRange>> earlier = {
        {}, {{0, 300}}, {{0, 130}, {200, 260}, {700, 701}}, {{5, 780}}, {{0, combinations}}};
    for (const std::vector<ScoringRange>& before : earlier) {
        ScoredRanges scored;
        NondominatedFront resumed;
        for (const ScoringRange& r : before) {
            ScanRecord part;
            score_pairs(data, log_factorials, std::vector<ScoringRange>{r}, ScanOptions{2, nullptr, AicMissing::keep, &part});
            part.copy_into(scored, resumed);
        }
        const std::vector<ScoringRange> gaps = unscored_ranges(scored, combinations);
        for (int threads : {1, 3}) {
            for (int parts : {1, 2, 5}) {
                NondominatedFront front = resumed;
                ScoredRanges now = scored;
                for (int part = 0; part < parts; ++part) {
                    ScanRecord record;
                    const NondominatedFront share_front = score_pairs(
                        data, log_factorials, share_of(gaps, parts, part), ScanOptions{threads, nullptr, AicMissing::keep, &record});
                    merge_fronts(front, share_front);
                    // The record holds the share's pairs and their front.
                    ScoredRanges recorded;
                    NondominatedFront recorded_front;
                    record.copy_into(recorded, recorded_front);
                    EXPECT_EQ(scored_count(recorded), pair_count(share_of(gaps, parts, part)));
                    EXPECT_EQ(exact_front_text(sorted_members(recorded_front)), exact_front_text(sorted_members(share_front)));
                    record.copy_into(now, recorded_front);
                }
                EXPECT_EQ(exact_front_text(sorted_members(front)), whole) << before.size() << " " << threads << " " << parts;
                EXPECT_EQ(unscored_ranges(now, combinations).size(), 0u);
            }
        }
    }
}

// The progress count covers the share's pairs from its first without a gap
// and ends at all of them.
TEST(ScanRecord, ProgressCountsTheSharesPairs) {
    const GenotypeData data = random_coded_data(30, 70, 6, 7);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const std::vector<ScoringRange> share = {{3, 40}, {41, 42}, {100, 400}};
    for (int threads : {1, 4}) {
        std::vector<int64_t> counts;
        score_pairs(data, log_factorials, share, ScanOptions{threads, [&](int64_t scored) { counts.push_back(scored); }});
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), 338);
        for (size_t i = 1; i < counts.size(); ++i) EXPECT_LT(counts[i - 1], counts[i]);
    }
}

}  // namespace
