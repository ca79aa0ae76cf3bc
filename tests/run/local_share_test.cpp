// An MPI rank's own share of the pairs, scored on threads of its own while
// the calling thread polls it, as the rank does between its messages to the
// others: it ends with the front and the record of the same share scored
// on the calling thread, and the count it publishes only grows, up to the
// share's size. Needs no MPI: the share is plain threads; the
// ThreadSanitizer build runs it to check the polling against the workers.
#include "run/mpi/local_share.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/combinations.h"
#include "search/scan_record.h"
#include "search/scored_ranges.h"
#include "support/front_text.h"
#include "support/random_genotypes.h"
#include "support/failure_text.h"

namespace {

TEST(LocalShare, PolledWhileItRunsItEndsWithTheShareScoredOnTheCallingThread) {
    const GenotypeData data = random_coded_data(60, 150, 8);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    // Two ranges with a gap between them, as a resumed scan's share has.
    const std::vector<ScoringRange> share = {{0, 400}, {900, binomial_coefficient(data.locus_count, 2)}};
    const int64_t size = pair_count(share);

    ScanRecord expected_record;
    const NondominatedFront expected =
        score_pairs(data, log_factorials, share, ScanOptions{1, nullptr, AicMissing::keep, &expected_record});
    ScoredRanges expected_scored;
    NondominatedFront expected_recorded;
    expected_record.copy_into(expected_scored, expected_recorded);
    ASSERT_EQ(scored_count(expected_scored), size);

    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        ScanRecord record;
        mpi_scan::LocalShare running(data, log_factorials, share, threads, AicMissing::keep, &record);
        int64_t last = 0;
        for (bool finished = false; !finished;) {
            finished = running.finished();
            const int64_t scored = running.scored();
            EXPECT_GE(scored, last);
            EXPECT_LE(scored, size);
            last = scored;
        }
        NondominatedFront front;
        EXPECT_EQ(failure_message(running.join(front)), "");
        EXPECT_EQ(running.scored(), size);
        EXPECT_EQ(exact_front_text(sorted_members(front)), exact_front_text(sorted_members(expected)));
        ScoredRanges scored;
        NondominatedFront recorded;
        record.copy_into(scored, recorded);
        // The record holds the share's pairs, no more, with their front.
        ASSERT_EQ(scored.ranges.size(), share.size());
        for (size_t r = 0; r < share.size(); ++r) {
            EXPECT_EQ(scored.ranges[r].begin, share[r].begin);
            EXPECT_EQ(scored.ranges[r].end, share[r].end);
        }
        EXPECT_EQ(exact_front_text(sorted_members(recorded)), exact_front_text(sorted_members(expected_recorded)));
    }
}

}  // namespace
