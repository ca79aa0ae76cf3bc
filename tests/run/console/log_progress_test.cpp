// The log's progress of a scan: its start, one line at each tenth passed
// (the last when several pass at once), none twice, and the end.

#include "run/console/log_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogProgress, OneLineAtEachTenthPassedAndNoneTwice) {
    LogProgress progress(1000, 0);
    EXPECT_EQ(progress.start_line(), "Scoring started: 0 of 1,000 pairs scored\n");
    EXPECT_EQ(progress.due(0, 0.0), "");
    EXPECT_EQ(progress.due(99, 1.0), "");
    EXPECT_EQ(progress.due(100, 2.0),
              "Scoring: 100 of 1,000 pairs scored (10.0%), 50 pairs/s, 0:00:02 elapsed, 0:00:18 left\n");
    EXPECT_EQ(progress.due(150, 3.0), "");
    // From 10% to 45% at once: the one line of 40%.
    EXPECT_EQ(progress.due(450, 9.0),
              "Scoring: 450 of 1,000 pairs scored (45.0%), 50 pairs/s, 0:00:09 elapsed, 0:00:11 left\n");
    EXPECT_EQ(progress.due(499, 9.5), "");
    EXPECT_EQ(progress.due(999, 20.0).rfind("Scoring: 999 of 1,000 pairs scored (99.9%)", 0), 0u);
    // The whole scan is the end line's, not a tenth's.
    EXPECT_EQ(progress.due(1000, 20.0), "");
    EXPECT_EQ(progress.end_line(20.0),
              "Scoring ended: 1,000 of 1,000 pairs scored (100.0%), 50 pairs/s, 0:00:20 elapsed, 0:00:00 left\n");
}

TEST(LogProgress, AResumedScanTellsOnlyTheTenthsAboveWhereItStarted) {
    LogProgress progress(1000, 430);
    EXPECT_EQ(progress.start_line(), "Scoring started: 430 of 1,000 pairs scored\n");
    EXPECT_EQ(progress.due(430, 0.0), "");
    EXPECT_EQ(progress.due(499, 1.0), "");
    EXPECT_EQ(progress.due(500, 7.0),
              "Scoring: 500 of 1,000 pairs scored (50.0%), 10 pairs/s, 0:00:07 elapsed, 0:00:50 left\n");
}

TEST(LogProgress, ScansOfFewerThanTenPairsAndOfMoreThanSixtyFourBitsOfTenths) {
    // Three pairs: the tenths at 1 (3.3) and 2 (6.6) pairs.
    LogProgress few(3, 0);
    EXPECT_EQ(few.due(1, 1.0).rfind("Scoring: 1 of 3 pairs scored (33.3%)", 0), 0u);
    EXPECT_EQ(few.due(2, 2.0).rfind("Scoring: 2 of 3 pairs scored (66.6%)", 0), 0u);
    EXPECT_EQ(few.due(3, 3.0), "");
    // 10 * done would not fit in 64 bits.
    const int64_t huge = INT64_C(9000000000000000000);
    LogProgress big(huge, 0);
    EXPECT_EQ(big.due(huge / 10 - 1, 1.0), "");
    EXPECT_NE(big.due(huge / 10, 1.0), "");
    EXPECT_EQ(big.due(huge / 10 + 5, 1.0), "");
}

}  // namespace
