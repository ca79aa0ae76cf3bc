#include "run/console/progress_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string line(int64_t n, int64_t c) { return std::to_string(n) + "th/ " + std::to_string(c) + " combinations;\n"; }

// Every line of a whole scan of 120 pairs, fed one pair at a time from 0
// scored (before the first pair) to all 120.
std::string whole_scan(int64_t interval, int64_t combinations = 120) {
    ProgressLines progress(combinations, interval);
    std::string out;
    for (int64_t scored = 0; scored <= combinations; ++scored) out += progress.due(scored);
    return out;
}

TEST(ProgressLines, IntervalSetsHowManyLinesNotTheirText) {
    EXPECT_EQ(whole_scan(0), "");
    EXPECT_EQ(whole_scan(50), line(50, 120) + line(100, 120));
    EXPECT_EQ(whole_scan(121), "");
    EXPECT_EQ(whole_scan(120), line(120, 120));
    std::string sevens;
    for (int64_t n = 7; n <= 120; n += 7) sevens += line(n, 120);
    EXPECT_EQ(whole_scan(7), sevens);
    std::string ones;
    for (int64_t n = 1; n <= 120; ++n) ones += line(n, 120);
    EXPECT_EQ(whole_scan(1), ones);
}

// Line n is due when n - 1 pairs are scored: before the n-th is scored.
TEST(ProgressLines, ALineIsDueBeforeItsPairIsScored) {
    ProgressLines progress(120, 50);
    EXPECT_EQ(progress.due(0), "");
    EXPECT_EQ(progress.due(48), "");
    EXPECT_EQ(progress.due(49), line(50, 120));
    EXPECT_EQ(progress.due(49), "");
    // A jump past several lines prints them all, in order.
    EXPECT_EQ(progress.due(120), line(100, 120));
    ProgressLines first(5, 1);
    EXPECT_EQ(first.due(0), line(1, 5));
}

// A resumed scan goes on with the lines after those its earlier run printed.
TEST(ProgressLines, AResumedScanPrintsOnlyTheLinesStillToCome) {
    struct Case {
        int64_t scored_before;
        int64_t interval;
        std::string lines;
    };
    const Case cases[] = {
        {0, 50, line(50, 120) + line(100, 120)},
        {48, 50, line(50, 120) + line(100, 120)},
        {49, 50, line(100, 120)},
        {50, 50, line(100, 120)},
        {99, 50, ""},
        {120, 50, ""},
        {0, 1, line(2, 3) + line(3, 3)},
    };
    for (const Case& c : cases) {
        const int64_t combinations = c.interval == 1 ? 3 : 120;
        ProgressLines progress(combinations, c.interval, c.scored_before);
        std::string out;
        for (int64_t scored = c.scored_before; scored <= combinations; ++scored) out += progress.due(scored);
        EXPECT_EQ(out, c.lines) << c.scored_before << " " << c.interval;
    }
}

}  // namespace
