// The progress of a run through the real program: the `progress` setting
// sets how many progress lines the console gets (never their text or
// numbering), and the live line appears on standard error only when that is
// a terminal and standard output is not.
#include <gtest/gtest.h>

#include <string>

#include "support/program_process.h"
#include "support/run_program.h"

namespace {

// Sixteen loci constant at 0, classes 0, 0, 1, 1: 120 pairs that all tie.
std::string sixteen_loci() {
    std::string data;
    for (int c = 1; c <= 16; ++c) data += "L" + std::to_string(c) + ",";
    data += "class\n";
    for (int label : {0, 0, 1, 1}) {
        for (int c = 1; c <= 16; ++c) data += "0,";
        data += std::to_string(label) + "\n";
    }
    return data;
}

const std::string PARAMETERS = "dim_epi 2\nalpha 1\ninfile data.csv\noutfile results.txt\n";

const std::string HEAD =
    "--------Initializing parameters--------\nDimension of epistatic iteraction: 2\nP-value after Bonferroni "
    "correction: 1\nInput file path: data.csv\nOutput file path: results.txt\n-------------Reading "
    "data-------------\n\n-------Reading data completed!--------\nNumber of loci: 16\nNumber of samples: 4\n"
    "\nComputing K2 score and AIC score...\n";
const std::string TAIL = "Nondominated sorting...\nPost processing...\n\nThe total time: <t> seconds\n";

std::string lines_every(int interval) {
    std::string lines;
    for (int n = interval; interval > 0 && n <= 120; n += interval)
        lines += std::to_string(n) + "th/ 120 combinations;\n";
    return lines;
}

TEST(Progress, TheIntervalSetsHowManyLinesAndNothingElse) {
    struct Case {
        std::string setting;  // the line added to parameters.txt
        std::string lines;
    };
    const Case cases[] = {
        {"", lines_every(50)},
        {"progress 50\n", lines_every(50)},
        {"progress 0\n", ""},
        {"progress 1\n", lines_every(1)},
        {"progress 7\n", lines_every(7)},
        {"progress 121\n", ""},
        {"progress 120\n", "120th/ 120 combinations;\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("data.csv", sixteen_loci());
        dir.write("parameters.txt", PARAMETERS + c.setting);
        std::string error_output;
        const ProgramRun run = run_in_apart(dir.path(), EPIFRONT_BIN, error_output);
        EXPECT_EQ(run.exit_status, 0) << c.setting;
        EXPECT_EQ(mask_elapsed_time(run.console), HEAD + c.lines + TAIL) << c.setting;
        // Standard error, no terminal: the closing summary, no live line.
        EXPECT_EQ(error_output.find('\r'), std::string::npos) << c.setting;
        EXPECT_EQ(error_output.rfind("Pairs scored: 120\n", 0), 0u) << error_output;
        EXPECT_EQ(dir.read("results.txt"),
                  "The nondominated results:\nLoci 1    Loci 2    K2 score            AIC score           \n"
                  "L1        L2        3.4012              13.5452             \n\nThe final results:\n"
                  "Loci 1    Loci 2    Chi-square score    Pvalue              \n")
            << c.setting;
    }
}

// `epifront > run.log` on a terminal: the line is drawn on standard error
// for the scan and for the screen and cleared at the end, and the log is
// the plain transcript.
TEST(Progress, TheLiveLineIsDrawnOnlyOnATerminalWhileTheOutputGoesElsewhere) {
    ScratchDir dir;
    dir.write("data.csv", sixteen_loci());
    dir.write("parameters.txt", PARAMETERS + "progress 7\n");

    const TerminalRun logged = run_with_terminal(dir.path(), EPIFRONT_BIN, false);
    EXPECT_EQ(logged.exit_status, 0);
    EXPECT_EQ(mask_elapsed_time(logged.output), HEAD + lines_every(7) + TAIL);
    const std::string& terminal = logged.terminal;
    EXPECT_NE(terminal.find("\rScoring: 0 of 120 pairs scored (0.0%), ? pairs/s, 0:00:00 elapsed, ?:??:?? left\033[K"),
              std::string::npos)
        << terminal;
    // One pair is tested: L1 and L2, the loci of the one front member.
    EXPECT_NE(terminal.find("\rPost processing: 0 of 1 pairs tested (0.0%)"), std::string::npos) << terminal;
    // Cleared before the closing summary, which follows on standard error,
    // and never a line end before that.
    const size_t summary = terminal.find("\r\033[KPairs scored: 120\r\n");
    ASSERT_NE(summary, std::string::npos) << terminal;
    EXPECT_EQ(terminal.find('\n'), terminal.find("Pairs scored: 120") + std::string("Pairs scored: 120\r").size())
        << terminal;

    // Everything on the terminal: the transcript alone, no live line.
    const TerminalRun interactive = run_with_terminal(dir.path(), EPIFRONT_BIN, true);
    EXPECT_EQ(interactive.exit_status, 0);
    EXPECT_EQ(interactive.terminal.find("\033[K"), std::string::npos) << interactive.terminal;
    EXPECT_EQ(interactive.terminal.find("Scoring:"), std::string::npos) << interactive.terminal;
    EXPECT_NE(interactive.terminal.find("7th/ 120 combinations;"), std::string::npos) << interactive.terminal;
}

}  // namespace
