#include "run/console/live_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rates and times left worked out by hand; a resumed phase counts only the
// pairs done here in its rate.
TEST(LiveProgressLine, ShowsCountPercentRateElapsedAndTimeLeft) {
    struct Case {
        const char* phase;
        LiveProgressReading reading;
        std::string line;
    };
    const Case cases[] = {
        {"Scoring", {"scored", 12000, 499500, 0, 8.0},
         "Scoring: 12,000 of 499,500 pairs scored (2.4%), 1,500 pairs/s, 0:00:08 elapsed, 0:05:25 left"},
        {"Scoring", {"scored", 300, 1000, 100, 2.0},
         "Scoring: 300 of 1,000 pairs scored (30.0%), 100 pairs/s, 0:00:02 elapsed, 0:00:07 left"},
        {"Scoring", {"scored", 100, 1000, 100, 0.5},
         "Scoring: 100 of 1,000 pairs scored (10.0%), ? pairs/s, 0:00:00 elapsed, ?:??:?? left"},
        {"Scoring", {"scored", 1999999, 2000000, 0, 3725.0},
         "Scoring: 1,999,999 of 2,000,000 pairs scored (99.9%), 536 pairs/s, 1:02:05 elapsed, 0:00:00 left"},
        {"Post processing", {"tested", 66, 66, 0, 1.0},
         "Post processing: 66 of 66 pairs tested (100.0%), 66 pairs/s, 0:00:01 elapsed, 0:00:00 left"},
        {"Post processing", {"tested", 0, 0, 0, 0.0},
         "Post processing: 0 of 0 pairs tested, ? pairs/s, 0:00:00 elapsed, ?:??:?? left"},
        // Pairs done before the clock has moved: no rate, no time left.
        {"Scoring", {"scored", 500, 1000, 0, 0.0},
         "Scoring: 500 of 1,000 pairs scored (50.0%), ? pairs/s, 0:00:00 elapsed, ?:??:?? left"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_live_progress(c.phase, c.reading), c.line);
}

}  // namespace
