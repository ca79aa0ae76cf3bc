// Checkpoint and resume under mpirun: rank 0 keeps the one checkpoint, a
// job that loses a rank or is killed whole resumes with any number of
// processes, and the job that gets to its end writes the results file of an
// uninterrupted single-process run byte for byte. Saves come every few
// milliseconds in the test-only program epifront-test-hooks
// (EPIFRONT_TEST_CHECKPOINT_MS).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "run/checkpoint/checkpoint_format.h"
#include "run/mpi/mpi_job.h"
#include "search/scored_ranges.h"
#include "support/end_to_end.h"
#include "support/failure_text.h"

namespace {

const std::string HOOK = "EPIFRONT_TEST_CHECKPOINT_MS=20";

// The checkpoint's pairs scored; -1 when there is none, -2 when it is torn.
int64_t checkpoint_scored(const ScratchDir& dir) {
    if (!dir.exists("scan.ckpt")) return -1;
    Checkpoint c;
    if (!failure_message(decode_checkpoint(dir.read("scan.ckpt"), c)).empty()) return -2;
    return scored_count(c.scored);
}

// Waits until the checkpoint holds more than `than` pairs.
bool wait_for_checkpoint_beyond(const ScratchDir& dir, int64_t than, std::chrono::seconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (checkpoint_scored(dir) > than) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(MpiRun, AJobKilledOrLosingARankResumesWithAnyNumberOfProcesses) {
    ScratchDir dir;
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_GENERATE_BIN,
                     "--loci 1600 --samples 600 --seed 48 --missing 0.01 --duplicate 7:900 > data.csv")
                  .exit_status,
              0);
    const std::string base = "dim_epi 2\nalpha 0.05\ninfile data.csv\noutfile results.txt\nthreads 1\nprogress 0\n";
    const RunOutcome uninterrupted = run_case(RunCase("one process").file("parameters.txt", base), dir);
    ASSERT_EQ(uninterrupted.exit_status, 0);
    const std::string expected = uninterrupted.results;
    dir.write("parameters.txt", base + "checkpoint scan.ckpt\n");
    dir.write("results.txt", EARLIER);

    struct Round {
        int processes;
        int lost_rank;  // -1: the whole job is killed
    };
    // Three processes lose rank 2, two are killed whole, one is killed whole.
    const Round rounds[] = {{3, 2}, {2, -1}, {1, -1}};
    int64_t scored = -1;
    for (const Round& round : rounds) {
        SCOPED_TRACE(std::to_string(round.processes) + " processes");
        BackgroundJob job(dir.path(), round.processes, HOOK, EPIFRONT_TEST_HOOKS_BIN);
        ASSERT_TRUE(wait_for_checkpoint_beyond(dir, scored, std::chrono::seconds(60)))
            << read_file(job.console_path) << read_file(dir.file("mpirun-stderr.txt"));
        if (round.lost_rank >= 0) {
            const pid_t victim = rank_pid(job.pid, round.lost_rank);
            ASSERT_GT(victim, 0);
            kill(victim, SIGKILL);
            EXPECT_NE(job.wait_for_end(std::chrono::seconds(60)), 0);
        } else {
            job.kill_whole_job();
        }
        const int64_t now = checkpoint_scored(dir);
        EXPECT_GT(now, scored) << "the checkpoint is torn or gone";
        scored = now;
        EXPECT_EQ(dir.read("results.txt"), EARLIER);
    }
    ASSERT_LT(scored, int64_t{1600} * 1599 / 2) << "the scan ended before the last kill; make it longer";

    BackgroundJob last(dir.path(), 3, HOOK, EPIFRONT_TEST_HOOKS_BIN);
    const int status = last.wait_for_end(std::chrono::seconds(120));
    check_outcome(RunCase("resumed on 3 processes")
                      .console_has("Resuming from the checkpoint \"scan.ckpt\": " + std::to_string(scored) +
                                   " of 1279200 pairs already scored\n")
                      .leaves("results.txt", expected)
                      .leaves_no("scan.ckpt"),
                  RunOutcome{status, read_file(last.console_path), read_file(dir.file("mpirun-stderr.txt")), ""}, dir,
                  FolderSnapshot{});
}

// SIGTERM to mpirun, which hands it to every rank: rank 0 saves
// the checkpoint of the whole job (the other ranks wait for it), removes its
// temporaries and lock file, and the job resumed ends as one never stopped.
// To rank 0 alone, SIGTERM or SIGINT also gives its line and its exit status.
TEST(MpiRun, ASignalToTheJobSavesTheCheckpointOfEveryRank) {
    ScratchDir dir;
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_GENERATE_BIN, "--loci 9000 --samples 800 --seed 50 --missing 0.01 > data.csv")
                  .exit_status,
              0);
    const std::string base = "dim_epi 2\nalpha 0.05\ninfile data.csv\noutfile results.txt\nthreads 1\nprogress 0\n";
    const RunOutcome uninterrupted = run_case(RunCase("one process").file("parameters.txt", base), dir);
    ASSERT_EQ(uninterrupted.exit_status, 0);
    dir.write("parameters.txt", base + "checkpoint scan.ckpt\n");
    dir.write("results.txt", EARLIER);
    const int64_t combinations = int64_t{9000} * 8999 / 2;

    int64_t scored = -1;
    // SIGINT to mpirun is left out: started by this test, mpirun does not
    // act on it (the job goes on to its end).
    const std::pair<bool, int> rounds[] = {{false, SIGTERM}, {true, SIGTERM}, {true, SIGINT}};
    for (const auto& [to_rank_0, signal_number] : rounds) {
        {
            SCOPED_TRACE(std::string(to_rank_0 ? "rank 0, " : "mpirun, ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM"));
            BackgroundJob job(dir.path(), 3, HOOK, EPIFRONT_TEST_HOOKS_BIN);
            // Into the scan: a save holds more pairs than the last one.
            ASSERT_TRUE(wait_for_checkpoint_beyond(dir, scored, std::chrono::seconds(60)))
                << read_file(job.console_path) << read_file(dir.file("mpirun-stderr.txt"));
            const pid_t target = to_rank_0 ? rank_pid(job.pid, 0) : job.pid;
            ASSERT_GT(target, 0);
            ASSERT_EQ(kill(target, signal_number), 0);
            const int status = job.wait_for_end(std::chrono::seconds(60));
            ASSERT_NE(status, -1) << "the job did not end";
            const int64_t now = checkpoint_scored(dir);
            EXPECT_GT(now, scored) << "the checkpoint is torn, gone or older";
            scored = now;
            EXPECT_EQ(dir.read("results.txt"), EARLIER);
            for (const auto& entry : folder_contents(dir))
                EXPECT_EQ(entry.first.rfind(".", 0), std::string::npos) << entry.first << " is left";
            if (to_rank_0) {
                EXPECT_EQ(status, 128 + signal_number);
                EXPECT_NE(read_file(job.console_path)
                              .find("\nInterrupted: the checkpoint \"scan.ckpt\" holds " + std::to_string(now) + " of " +
                                    std::to_string(combinations) + " pairs scored\n"),
                          std::string::npos)
                    << read_file(job.console_path);
            } else {
                EXPECT_NE(status, 0);
            }
        }
    }
    ASSERT_LT(scored, combinations) << "the scan ended before the last signal; make it longer";

    BackgroundJob last(dir.path(), 3, HOOK, EPIFRONT_TEST_HOOKS_BIN);
    const int status = last.wait_for_end(std::chrono::seconds(180));
    check_outcome(RunCase("resumed on 3 processes")
                      .console_has("Resuming from the checkpoint \"scan.ckpt\": " + std::to_string(scored) + " of " +
                                   std::to_string(combinations) + " pairs already scored\n")
                      .leaves("results.txt", uninterrupted.results)
                      .leaves_no("scan.ckpt"),
                  RunOutcome{status, read_file(last.console_path), read_file(dir.file("mpirun-stderr.txt")), ""}, dir,
                  FolderSnapshot{});
}

}  // namespace
