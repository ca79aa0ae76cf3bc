// The oracle itself must be right before anything is compared with it. These
// runs use data sets small enough to work out by hand:
//
// Four samples, two loci; rs2 is 0 everywhere, rs1 separates the classes:
//   class 0: (0, 0) twice -> cell 0 holds (2, 0)
//   class 1: (1, 0) twice -> cell 3 holds (0, 2)
//   K2  = 2 * -(ln 2! + ln 0! - ln 3!) = 2 ln 3            = 2.19722
//   AIC: the rs2 and product columns are zero, so X'WX is singular in the
//        first pass, the coefficients are not numbers and the passes stop
//        with every p = 1/2: 8 + 4 * 2 ln 2 = 8 + 8 ln 2   = 13.5452
//   chi-square: E = 1 per class in cells 0 and 3, each cell adds
//        (1-2)^2/1 + (1-0)^2/1 = 2, statistic 4, p (8 df) = 0.857123
//
// The same plus a fifth sample of class 1 with rs1 missing: class totals
// (2, 3); the fifth sample enters no cell, so K2 is unchanged; it does enter
// the regression (as the code 3), still singular: 8 + 10 ln 2 = 14.9315;
// expected counts 0.8 / 1.2 per non-empty cell give
//   (0.8-2)^2/0.8 + 1.2^2/1.2 + 0.8^2/0.8 + (1.2-2)^2/1.2 = 13/3 = 4.33333,
//   p = 0.825867.
//
// With one pair the Bonferroni threshold is alpha itself; alpha 0.85 lies
// between the two p-values, so only the five-sample run reports its pair.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

struct HandCase {
    const char* name;
    const char* data;
    int samples;
    const char* nondominated_row;
    const char* final_rows;
};

const HandCase kCases[] = {
    {"four_samples",
     "rs1,rs2,class\n0,0,0\n0,0,0\n1,0,1\n1,0,1\n",
     4,
     "rs1       rs2       2.19722             13.5452             \n",
     ""},
    {"fifth_sample_missing",
     "rs1,rs2,class\n0,0,0\n0,0,0\n1,0,1\n1,0,1\n3,0,1\n",
     5,
     "rs1       rs2       2.19722             14.9315             \n",
     "rs1       rs2       4.33333             0.825867            \n"},
};

TEST(ReferenceSmoke, HandComputedRunsMatchTranscriptAndResultsFile) {
    std::vector<RunCase> cases;
    for (const HandCase& c : kCases) {
        cases.push_back(RunCase(c.name)
                            .run_by(EPIFRONT_REFERENCE_BIN)
                            .file("data.csv", c.data)
                            .file("parameters.txt", "dim_epi 2\nalpha 0.85\ninfile data.csv\noutfile results.txt\n")
                            .console_is(settings_echo("2", "0.85", "data.csv", "results.txt") + loaded(2, c.samples) +
                                        SCORING + CLOSING)
                            .leaves("results.txt", FRONT_HEAD + c.nondominated_row + FINAL_HEAD + c.final_rows));
    }
    run_cases(cases);
}

}  // namespace
