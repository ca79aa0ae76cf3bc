// One run at a time on a checkpoint: a second run that names the checkpoint
// of a run that is scanning is refused before loading, naming the other
// run's process; the lock of a run that died blocks no one. And what killed
// runs leave (temporaries of outputs) goes with the next run.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/end_to_end.h"
#include "support/program_process.h"

namespace {

// Waits until `path` holds `text` or the process ends; true when it does.
bool wait_for_text(const std::string& path, const std::string& text, int max_ms) {
    for (int waited = 0; waited < max_ms; waited += 5) {
        if (read_file(path).find(text) != std::string::npos) return true;
        usleep(5000);
    }
    return false;
}

TEST(CheckpointLock, ASecondRunOnTheCheckpointOfARunningOneIsRefused) {
    ScratchDir first, shared;
    const std::string checkpoint = shared.file("scan.ckpt");
    // The first run, with a scan long enough to be still at it when its
    // console says it has begun.
    ASSERT_EQ(run_command("'" + std::string(EPIFRONT_GENERATE_BIN) + "' --loci 1500 --samples 400 --seed 9 > '" +
                          first.file("data.csv") + "'")
                  .exit_status,
              0);
    const std::string settings = "alpha 0.05\ninfile data.csv\noutfile results.txt\ncheckpoint " + checkpoint + "\n";
    first.write("parameters.txt", settings + "threads 1\n");
    ProgramProcess running(first.path(), EPIFRONT_BIN, "console.txt", "errors.txt");
    ASSERT_TRUE(wait_for_text(first.file("console.txt"), "Computing K2 score and AIC score...\n", 60000));
    // Stopped there, it holds the lock for as long as the second run takes.
    ASSERT_EQ(::kill(running.pid, SIGSTOP), 0);

    run_case(RunCase("the checkpoint of a running scan")
                 .file("data.csv", SEPARATING)
                 .file("results.txt", EARLIER)
                 .file("parameters.txt", settings)
                 .exits(1)
                 .console_ends("The checkpoint \"" + checkpoint + "\" is in use by another run (process " +
                               std::to_string(running.pid) +
                               "): let it end, or give this run a checkpoint of its own\n")
                 .console_lacks(READING)
                 .keeps_folder());
    EXPECT_EQ(shared.read(".scan.ckpt.lock"), std::to_string(running.pid) + "\n");
    EXPECT_EQ(running.kill_and_wait(SIGKILL), 128 + SIGKILL);

    // Killed, the first run holds the lock no more: the next run takes it
    // over, ends, and leaves neither the lock file nor the checkpoint.
    first.write("parameters.txt", settings + "threads 2\n");
    run_case(RunCase("after the run that held the lock was killed")
                 .console_has("Post processing...\n")
                 .checked_also([&shared](const RunOutcome&, const ScratchDir&) {
                     EXPECT_FALSE(shared.exists(".scan.ckpt.lock"));
                     EXPECT_FALSE(shared.exists("scan.ckpt"));
                 }),
             first);
}

// A run that is killed while it writes leaves its temporaries; the next run
// that writes the same files removes them, and leaves those of a process
// that still runs.
TEST(CheckpointLock, TheTemporariesOfAKilledRunGoWithTheNextRun) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string d = std::to_string(dead), live = std::to_string(getpid());
    run_cases({
        RunCase("temporaries of a dead process beside each output")
            .file("data.csv", SEPARATING)
            .file("parameters.txt",
                  "alpha 0.05\ninfile data.csv\noutfile results.txt\ntsv t.tsv\ncheckpoint c.ckpt\nreport r.html\n")
            .file(".results.txt.tmp-" + d + "-0", "half a results file")
            .file(".t.tsv.tmp-" + d + "-3", "half a table")
            .file(".r.html.tmp-" + d + "-1", "half a page")
            .file(".c.ckpt.tmp-" + d + "-7", "half a checkpoint")
            .file(".results.txt.tmp-" + live + "-0", "a live run's")
            .file(".other.txt.tmp-" + d + "-0", "not an output of this run")
            .leaves("results.txt", SEPARATING_RESULTS)
            .leaves_no(".results.txt.tmp-" + d + "-0")
            .leaves_no(".t.tsv.tmp-" + d + "-3")
            .leaves_no(".r.html.tmp-" + d + "-1")
            .leaves_no(".c.ckpt.tmp-" + d + "-7")
            .leaves(".results.txt.tmp-" + live + "-0", "a live run's")
            .leaves(".other.txt.tmp-" + d + "-0", "not an output of this run"),
    });
}

}  // namespace
