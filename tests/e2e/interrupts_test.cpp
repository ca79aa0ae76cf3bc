// SIGINT and SIGTERM at every moment of a run: while the data is read, while
// the pairs are scored, during the screen, while the results and the report
// are written. Each saves the checkpoint when there is one, removes the
// run's temporaries, prints its "Interrupted" line and ends with 128 + the
// signal; the earlier outputs stay as they were, and a run started again
// ends as one that was never stopped. The test-only build epifront-test-hooks
// sends itself the signal at the moment that EPIFRONT_TEST_INTERRUPT_AT
// names, so that no case depends on timing.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

const std::string OUTPUTS = "outfile results.txt\ntsv t.tsv\nreport r.html\n";
const std::string EARLIER_TABLE = "earlier table\n", EARLIER_PAGE = "earlier page\n";

// 30 loci: 435 pairs.
std::string data_csv() {
    std::string csv;
    for (int c = 0; c < 30; ++c) csv += "rs" + std::to_string(c) + ",";
    csv += "class\n";
    for (int s = 0; s < 60; ++s) {
        for (int c = 0; c < 30; ++c) csv += std::to_string((s * (c + 3) + c * c) % 3) + ",";
        csv += std::to_string((s * 7) % 5 < 2 ? 1 : 0) + "\n";
    }
    return csv;
}

RunCase interrupted(const std::string& moment, int signal_number, bool with_checkpoint, const std::string& line) {
    const std::string hook = moment + (signal_number == SIGINT ? ":INT" : "");
    return RunCase(moment + (signal_number == SIGINT ? ", SIGINT" : ", SIGTERM") +
                   (with_checkpoint ? ", with a checkpoint" : ""))
        .file("data.csv", data_csv())
        .file("parameters.txt",
              "alpha 0.5\ninfile data.csv\nthreads 2\n" + OUTPUTS + (with_checkpoint ? "checkpoint c.ckpt\n" : ""))
        .file("results.txt", EARLIER)
        .file("t.tsv", EARLIER_TABLE)
        .file("r.html", EARLIER_PAGE)
        .run_by(EPIFRONT_TEST_HOOKS_BIN)
        .environment("EPIFRONT_TEST_INTERRUPT_AT=" + hook)
        .exits(128 + signal_number)
        .console_ends(line + "\n")
        .errors_ends(line + "\n")
        .keeps("results.txt")
        .keeps("t.tsv")
        .keeps("r.html")
        // Nothing else is left: no temporary, no lock file; the checkpoint
        // once the scan has begun.
        .checked_also([with_checkpoint, moment](const RunOutcome&, const ScratchDir& d) {
            std::vector<std::string> names;
            for (const auto& entry : folder_contents(d)) names.push_back(entry.first);
            std::vector<std::string> expected = {"data.csv", "parameters.txt", "r.html", "results.txt", "t.tsv"};
            if (with_checkpoint && moment != "loading") expected.push_back("c.ckpt");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
        });
}

TEST(Interrupts, EveryMomentEndsTheSameWayAndKeepsTheEarlierOutputs) {
    // The run that is never stopped.
    ScratchDir plain;
    const RunOutcome whole = run_case(RunCase("uninterrupted")
                                          .file("data.csv", data_csv())
                                          .file("parameters.txt", "alpha 0.5\ninfile data.csv\nthreads 2\n" + OUTPUTS),
                                      plain);
    const std::string tsv = plain.read("t.tsv");
    ASSERT_NE(whole.results.find("The final results:"), std::string::npos);

    const std::string none = "Interrupted: no output was replaced";
    const std::string all = "Interrupted: the checkpoint \"c.ckpt\" holds all 435 pairs scored";
    std::vector<RunCase> cases;
    for (const int signal_number : {SIGINT, SIGTERM}) {
        cases.push_back(interrupted("loading", signal_number, false, none));
        cases.push_back(interrupted("loading", signal_number, true, none));
        cases.push_back(interrupted("scan", signal_number, false, none));
        cases.push_back(interrupted("post-processing", signal_number, false, none));
        cases.push_back(interrupted("results", signal_number, false, none));
        cases.push_back(interrupted("report", signal_number, false, none));
        cases.push_back(
            interrupted("scan", signal_number, true, "Interrupted: the checkpoint \"c.ckpt\" holds 0 of 435 pairs scored"));
        cases.push_back(interrupted("post-processing", signal_number, true, all));
        cases.push_back(interrupted("results", signal_number, true, all));
        cases.push_back(interrupted("report", signal_number, true, all));
    }
    for (RunCase& c : cases) {
        // Where the interrupted run stopped, the next run goes on and ends
        // as the run that was never stopped.
        ScratchDir dir;
        {
            SCOPED_TRACE(c.what);
            run_case(c, dir);
        }
        const bool had_checkpoint = dir.exists("c.ckpt");
        dir.write("parameters.txt", "alpha 0.5\ninfile data.csv\nthreads 2\n" + OUTPUTS +
                                        (had_checkpoint ? "checkpoint c.ckpt\n" : ""));
        SCOPED_TRACE(c.what + ", then run again");
        run_case(RunCase("run again")
                     .console_has(had_checkpoint ? "Resuming from the checkpoint \"c.ckpt\"" : "Post processing...")
                     .leaves("results.txt", whole.results)
                     .leaves("t.tsv", tsv)
                     .leaves_no("c.ckpt")
                     .leaves_no(".c.ckpt.lock"),
                 dir);
    }
}

// A scan of a pair space counts its own pairs, in the interrupt's line as
// in the resume's: a set of 10 loci has 45 pairs, not the data's 435.
TEST(Interrupts, ASpaceCountsItsOwnPairs) {
    std::string set;
    for (int c = 0; c < 10; ++c) set += "rs" + std::to_string(c) + "\n";
    run_case(RunCase("a set of 10 loci, interrupted in its scan")
                 .file("data.csv", data_csv())
                 .file("a.txt", set)
                 .file("parameters.txt", "alpha 0.5\ninfile data.csv\nthreads 2\noutfile results.txt\n"
                                         "checkpoint c.ckpt\nset_a a.txt\n")
                 .run_by(EPIFRONT_TEST_HOOKS_BIN)
                 .environment("EPIFRONT_TEST_INTERRUPT_AT=scan")
                 .exits(128 + SIGTERM)
                 .console_ends("Interrupted: the checkpoint \"c.ckpt\" holds 0 of 45 pairs scored\n"));
}

// With both streams in one file the line shows once, as every early end's
// does (run/console/failure_echo.h).
TEST(Interrupts, TheLineShowsOnceWhereBothStreamsAreOneFile) {
    const std::string none = "Interrupted: no output was replaced";
    RunCase merged = interrupted("scan", SIGTERM, false, none);
    merged.errors = TextCheck();  // standard error is the console here
    run_case(merged.merging_errors_into_console().checked_also([none](const RunOutcome& run, const ScratchDir&) {
        EXPECT_EQ(run.console.find(none), run.console.rfind(none)) << run.console;
    }));
}

}  // namespace
