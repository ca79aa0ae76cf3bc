// The progress of a run through the real program: the `progress` setting
// sets how many progress lines the console gets (never their text or
// numbering), and the live line appears on standard error only when that is
// a terminal and standard output is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/program_process.h"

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

const std::string HEAD = settings_echo("2", "1", "data.csv", "results.txt") + loaded(16, 4) + SCORING;

// A run of the sixteen loci with `setting` added to parameters.txt.
RunCase sixteen_loci_run(const std::string& setting) {
    return RunCase(setting).file("data.csv", sixteen_loci()).file("parameters.txt", PARAMETERS + setting);
}

TEST(Progress, TheIntervalSetsHowManyLinesAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"", progress_lines(50, 120)},
        {"progress 50\n", progress_lines(50, 120)},
        {"progress 0\n", ""},
        {"progress 1\n", progress_lines(1, 120)},
        {"progress 7\n", progress_lines(7, 120)},
        {"progress 121\n", ""},
        {"progress 120\n", "120th/ 120 combinations;\n"},
    };
    std::vector<RunCase> table;
    for (const auto& c : cases) {
        table.push_back(sixteen_loci_run(c.first)
                            .console_is(HEAD + c.second + CLOSING)
                            // Standard error, no terminal: the closing summary, no live line.
                            .errors_lacks("\r")
                            .errors_starts("Pairs scored: 120\n")
                            .leaves("results.txt", FRONT_HEAD +
                                                       "L1        L2        3.4012              13.5452             \n" +
                                                       FINAL_HEAD));
    }
    run_cases(table);
}

// `epifront > run.log` on a terminal: the line is drawn on standard error
// for the scan and for the screen and cleared at the end, and the log is
// the plain transcript. The terminal stands for standard error in the
// outcome that the case checks.
TEST(Progress, TheLiveLineIsDrawnOnlyOnATerminalWhileTheOutputGoesElsewhere) {
    const RunCase logged =
        sixteen_loci_run("progress 7\n")
            .console_is(HEAD + progress_lines(7, 120) + CLOSING)
            .errors_has("\rScoring: 0 of 120 pairs scored (0.0%), ? pairs/s, 0:00:00 elapsed, ?:??:?? left\033[K")
            // One pair is tested: L1 and L2, the loci of the one front member.
            .errors_has("\rPost processing: 0 of 1 pairs tested (0.0%)")
            // Cleared before the closing summary, which follows on standard
            // error, and never a line end before that.
            .errors_has("\r\033[KPairs scored: 120\r\n")
            .checked_also([](const RunOutcome& run, const ScratchDir&) {
                const std::string& terminal = run.errors;
                EXPECT_EQ(terminal.find('\n'),
                          terminal.find("Pairs scored: 120") + std::string("Pairs scored: 120\r").size())
                    << terminal;
            });
    ScratchDir dir;
    const FolderSnapshot before = prepare_case(logged, dir);
    const TerminalRun on_terminal = run_with_terminal(dir.path(), EPIFRONT_BIN, false);
    check_outcome(logged, RunOutcome{on_terminal.exit_status, on_terminal.output, on_terminal.terminal, ""}, dir,
                  before);

    // Everything on the terminal: the transcript alone, no live line.
    const RunCase interactive = RunCase("everything on the terminal")
                                    .errors_lacks("\033[K")
                                    .errors_lacks("Scoring:")
                                    .errors_has("7th/ 120 combinations;");
    const TerminalRun everything = run_with_terminal(dir.path(), EPIFRONT_BIN, true);
    check_outcome(interactive, RunOutcome{everything.exit_status, "", everything.terminal, ""}, dir, FolderSnapshot{});
}

}  // namespace
