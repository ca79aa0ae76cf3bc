// The log as an output, and one run at a time on its outputs: a second run
// that names an output (a prefix's file, a log) of a run still going is
// refused before loading, naming that run's process, and touches nothing;
// the locks of a run that was killed block no one. A run that fails or is
// interrupted leaves the earlier log with the earlier results, its own log
// at LOG.part; a log that cannot be written ends the run with exit 1 and
// nothing replaced. The test-only build epifront-test-hooks stops itself at
// the moment that EPIFRONT_TEST_INTERRUPT_AT names (":STOP"), so that no
// case depends on timing.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/program_process.h"

namespace {

const std::string PREFIX_SETTINGS = "alpha 0.05\ninfile data.csv\noutfile out.results.txt\ntsv out.tsv\nlog out.log\n";
const std::string EARLIER_LOG = "earlier log\n";
const std::string EARLIER_TABLE = "earlier table\n";

// The names of the folder that hold `text`.
std::vector<std::string> names_with(const ScratchDir& dir, const std::string& text) {
    std::vector<std::string> names;
    for (const auto& entry : folder_contents(dir))
        if (entry.first.find(text) != std::string::npos) names.push_back(entry.first);
    return names;
}

// A run of PREFIX_SETTINGS in `dir`, stopped once it holds its outputs and
// is about to load the data.
struct StoppedRun {
    ProgramProcess process;
    StoppedRun(const ScratchDir& dir, const ScratchDir& streams)
        : process(dir.path(), EPIFRONT_TEST_HOOKS_BIN, streams.file("console.txt"), streams.file("errors.txt"),
                  "EPIFRONT_TEST_INTERRUPT_AT=loading:STOP") {
        int status = 0;
        EXPECT_EQ(::waitpid(process.pid, &status, WUNTRACED), process.pid);
        EXPECT_TRUE(WIFSTOPPED(status)) << "it ended instead: " << streams.read("console.txt");
    }
};

std::string in_use(const std::string& label, const std::string& path, pid_t holder) {
    return "The " + label + " \"" + path + "\" is in use by another run (process " + std::to_string(holder) +
           "): let it end, or give this run outputs of its own\n";
}

TEST(LogOutput, ASecondRunOnTheOutputsOfARunningOneIsRefused) {
    ScratchDir dir, streams;
    dir.write("data.csv", SEPARATING);
    dir.write("parameters.txt", PREFIX_SETTINGS);
    dir.write("out.results.txt", EARLIER);
    dir.write("out.log", EARLIER_LOG);
    StoppedRun holder(dir, streams);
    const pid_t pid = holder.process.pid;
    EXPECT_EQ(dir.read(".out.results.txt.lock"), std::to_string(pid) + "\n");

    const std::vector<RunCase> second_runs = {
        RunCase("the same --out prefix")
            .arguments("--infile data.csv --alpha 0.05 --out out")
            .exits(1)
            .console_ends(in_use("results file", "out.results.txt", pid))
            .console_lacks(READING)
            .keeps_folder(),
        RunCase("the same log, other results")
            .arguments("--infile data.csv --alpha 0.05 --outfile other.txt --log out.log")
            .exits(1)
            .console_ends(in_use("log file", "out.log", pid))
            .keeps_folder(),
        RunCase("the same table for programs, other results and log")
            .arguments("--infile data.csv --alpha 0.05 --out other --tsv out.tsv")
            .exits(1)
            .console_ends(in_use("tsv file", "out.tsv", pid))
            .keeps_folder()
            .checked_also([](const RunOutcome&, const ScratchDir& d) {
                // The locks it had taken before the refusal are given back.
                EXPECT_FALSE(d.exists(".other.results.txt.lock"));
                EXPECT_FALSE(d.exists(".other.log.lock"));
            }),
    };
    for (const RunCase& c : second_runs) {
        SCOPED_TRACE(c.what);
        run_case(c, dir);
    }

    // Let go on, the first run ends as though alone.
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_EQ(holder.process.wait(), 0) << streams.read("console.txt");
    EXPECT_EQ(dir.read("out.results.txt"), SEPARATING_RESULTS);
    EXPECT_NE(dir.read("out.log").find("Settings in force:\n"), std::string::npos);
    EXPECT_EQ(names_with(dir, ".lock"), std::vector<std::string>{});
    EXPECT_EQ(names_with(dir, ".part"), std::vector<std::string>{});
}

TEST(LogOutput, TheLocksOfAKilledRunBlockNoOne) {
    ScratchDir dir, streams;
    dir.write("data.csv", SEPARATING);
    dir.write("parameters.txt", PREFIX_SETTINGS);
    {
        StoppedRun holder(dir, streams);
        EXPECT_EQ(holder.process.kill_and_wait(SIGKILL), 128 + SIGKILL);
    }
    EXPECT_TRUE(dir.exists(".out.log.lock"));
    EXPECT_TRUE(dir.exists("out.log.part")) << "a killed run's log, up to its last line";
    run_case(RunCase("the same prefix after its run was killed")
                 .arguments("--infile data.csv --alpha 0.05 --out out")
                 .leaves("out.results.txt", SEPARATING_RESULTS)
                 .file_starts("out.log", "epifront ")
                 .leaves_no("out.log.part")
                 .leaves_no(".out.results.txt.lock")
                 .leaves_no(".out.tsv.lock")
                 .leaves_no(".out.log.lock"),
             dir);
}

// An earlier run's outputs, log included, that a failing run must leave.
RunCase with_earlier_outputs(const std::string& what) {
    return RunCase(what)
        .file("data.csv", SEPARATING)
        .file("out.results.txt", EARLIER)
        .file("out.tsv", EARLIER_TABLE)
        .file("out.log", EARLIER_LOG)
        .keeps("out.results.txt")
        .keeps("out.tsv")
        .keeps("out.log");
}

TEST(LogOutput, ARunThatFailsOrIsInterruptedLeavesTheEarlierLogWithTheEarlierResults) {
    const std::string none = "Interrupted: no output was replaced\n";
    std::vector<RunCase> cases;
    for (const char* moment : {"scan", "results", "report"})
        cases.push_back(with_earlier_outputs(std::string("interrupted at ") + moment)
                            .file("parameters.txt", PREFIX_SETTINGS)
                            .run_by(EPIFRONT_TEST_HOOKS_BIN)
                            .environment(std::string("EPIFRONT_TEST_INTERRUPT_AT=") + moment)
                            .exits(128 + SIGTERM)
                            .console_ends(none)
                            // Its own log, with the line that ended it.
                            .file_starts("out.log.part", "epifront ")
                            .file_has("out.log.part", "\n" + none)
                            .leaves_no(".out.log.lock"));
    cases.push_back(with_earlier_outputs("refused at loading")
                        .file("data.csv", "a,b,class\n0,1,0\n0,7,1\n")
                        .file("parameters.txt", PREFIX_SETTINGS)
                        .exits(1)
                        .file_has("out.log.part", READING));
    cases.push_back(with_earlier_outputs("a log that cannot be written")
                        .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile out.results.txt\ntsv out.tsv\nlog /dev/full\n")
                        .exits(1)
                        .console_ends("Cannot write the log file \"/dev/full\": No space left on device\n")
                        .errors_is("Cannot write the log file \"/dev/full\": No space left on device\n")
                        .console_lacks(READING)
                        .leaves_no("out.log.part"));
    cases.push_back(with_earlier_outputs("--log /dev/full")
                        .arguments("--infile data.csv --alpha 0.05 --out out --log /dev/full")
                        .exits(1)
                        .console_ends("Cannot write the log file \"/dev/full\": No space left on device\n")
                        .console_lacks(READING));
    run_cases(cases);
}

// The log of a long scan holds its start, a line a tenth and its end, where
// the console holds a progress line every `progress` pairs.
TEST(LogOutput, TheLogHoldsTenthsOfTheScanWhereTheConsoleHoldsEveryProgressLine) {
    std::string csv;
    for (int c = 0; c < 40; ++c) csv += "rs" + std::to_string(c) + ",";
    csv += "class\n";
    for (int s = 0; s < 40; ++s) {
        for (int c = 0; c < 40; ++c) csv += std::to_string((s * (c + 3) + c * c) % 3) + ",";
        csv += std::to_string(s % 2) + "\n";
    }
    run_cases({
        RunCase("780 pairs, a progress line each")
            .file("data.csv", csv)
            .arguments("--infile data.csv --alpha 0.05 --progress 1 --threads 1 --out out")
            .console_has(SCORING + progress_lines(1, 780) + "Nondominated sorting...\n")
            .file_lacks("out.log", "th/ ")
            .file_has("out.log", SCORING + "Scoring started: 0 of 780 pairs scored\nScoring: ")
            .file_has("out.log", "\nScoring ended: 780 of 780 pairs scored (100.0%), ")
            .checked_also([](const RunOutcome&, const ScratchDir& d) {
                const std::string log = d.read("out.log");
                size_t lines = 0;
                for (size_t at = log.find("\nScoring"); at != std::string::npos; at = log.find("\nScoring", at + 1))
                    ++lines;
                EXPECT_GE(lines, 2u) << log;
                EXPECT_LE(lines, 11u) << log;
            }),
    });
}

}  // namespace
