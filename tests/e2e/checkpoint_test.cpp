// Checkpoint and resume through the real program: a scan killed at any
// moment (while it scores, while it saves its checkpoint, while it writes
// the results file) and resumed, on any number of threads, ends with the
// results file of an uninterrupted run byte for byte; a checkpoint that does
// not belong to the run stops it before the scan with one line and changes
// nothing. Saves come every few milliseconds here in the test-only program
// epifront-test-hooks (EPIFRONT_TEST_CHECKPOINT_MS).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/combinations.h"
#include "common/splitmix64.h"
#include "data/load_genotype_data.h"
#include "run/checkpoint/checkpoint_file.h"
#include "run/checkpoint/checkpoint_format.h"
#include "search/scan_record.h"
#include "search/scoring_pass.h"
#include "support/end_to_end.h"
#include "support/program_process.h"
#include "support/failure_text.h"

namespace {

std::string settings(const std::string& alpha, const std::string& extra = "") {
    return "dim_epi 2\nalpha " + alpha + "\ninfile data.csv\noutfile results.txt\ncheckpoint scan.ckpt\n" + extra;
}

void generate(const ScratchDir& dir, const std::string& args, const std::string& name = "data.csv") {
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > " + name).exit_status, 0) << args;
}

// The results file of the same run without a checkpoint.
std::string uninterrupted_results(const ScratchDir& dir, const std::string& alpha) {
    return run_case(RunCase("without a checkpoint")
                        .file("parameters.txt", "dim_epi 2\nalpha " + alpha + "\ninfile data.csv\noutfile results.txt\n"),
                    dir)
        .results;
}

// A checkpoint of `file` as an earlier run would have left it, with the
// pairs of `scored` scored.
Checkpoint checkpoint_of(const std::string& file, const std::string& alpha, const std::vector<ScoringRange>& scored) {
    GenotypeData data;
    std::string error;
    EXPECT_TRUE(succeeded(load_genotype_data(file, data), error)) << error;
    Parameters params;
    params.alpha = std::strtod(alpha.c_str(), nullptr);
    Checkpoint c;
    c.identity = checkpoint_identity(data, params);
    c.combinations = binomial_coefficient(data.locus_count, 2);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    ScanRecord record;
    score_pairs(data, log_factorials, scored, ScanOptions{1, nullptr, AicMissing::keep, &record});
    record.copy_into(c.scored, c.front);
    return c;
}

std::string echo(const std::string& alpha) { return settings_echo("2", alpha, "data.csv", "results.txt"); }

// Scored before: [0, 37) and [60, 80) of 120 pairs. The run says so, goes on
// with the progress lines after 37 (those of the earlier run are not
// repeated), scores the rest and ends as an uninterrupted run; then the
// checkpoint is gone.
TEST(Checkpoint, AMatchingCheckpointIsResumed) {
    ScratchDir dir;
    generate(dir, "--loci 16 --samples 90 --seed 41 --missing 0.05 --duplicate 2:9");
    const std::string expected = uninterrupted_results(dir, "100");
    std::string lines;
    for (int n = 42; n <= 120; n += 7) lines += std::to_string(n) + "th/ 120 combinations;\n";
    run_case(RunCase("57 of 120 pairs scored before")
                 .file("scan.ckpt", encode_checkpoint(checkpoint_of(dir.file("data.csv"), "100", {{0, 37}, {60, 80}})))
                 .file("parameters.txt", settings("100", "progress 7\n"))
                 .file("results.txt", EARLIER)
                 .console_is(echo("100") + loaded(16, 90) +
                             "Resuming from the checkpoint \"scan.ckpt\": 57 of 120 pairs already scored\n" + SCORING +
                             lines + CLOSING)
                 // The closing summary, no word of the checkpoint.
                 .errors_has("Pairs scored: 120\n")
                 .errors_lacks("checkpoint")
                 .leaves("results.txt", expected)
                 .leaves_no("scan.ckpt"),
             dir);
}

// failed_fits drop resumed: the checkpoint's front holds the failed fits of
// the pairs scored before as NaNs, which the resumed scan never compares,
// so the results are those of the literal oracle that removes every failed
// pair before its selection (tests/reference/).
TEST(Checkpoint, FailedFitsKeptOffAcrossAResumedScan) {
    ScratchDir dir;
    generate(dir, "--loci 16 --samples 30 --seed 6 --rare 2,5,9 --missing 0.1 --cases 10 --controls 20");
    const std::string params = "dim_epi 2\nalpha 100\ninfile data.csv\noutfile results.txt\nfailed_fits drop\n";
    const RunOutcome oracle =
        run_case(RunCase("the oracle").run_by(EPIFRONT_REFERENCE_BIN).file("parameters.txt", params), dir);
    ASSERT_EQ(oracle.exit_status, 0) << oracle.console;
    ASSERT_NE(oracle.results, uninterrupted_results(dir, "100"));

    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(load_genotype_data(dir.file("data.csv"), data), error)) << error;
    Parameters saved;
    saved.alpha = 100;
    saved.failed_fits = "drop";
    Checkpoint c;
    c.identity = checkpoint_identity(data, saved);
    c.combinations = binomial_coefficient(data.locus_count, 2);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    ScanRecord record;
    ScanOptions options{2, nullptr, AicMissing::keep, &record};
    options.failed_fits_off = true;
    score_pairs(data, log_factorials, std::vector<ScoringRange>{{0, 40}, {60, 90}}, options);
    record.copy_into(c.scored, c.front);
    ASSERT_FALSE(c.front.nan_members.empty());
    for (const char* threads : {"1", "3"})
        run_case(RunCase(std::string("resumed on threads ") + threads)
                     .file("scan.ckpt", encode_checkpoint(c))
                     .file("parameters.txt", params + "checkpoint scan.ckpt\nthreads " + threads + "\n")
                     .console_has("Resuming from the checkpoint \"scan.ckpt\": 70 of 120 pairs already scored\n")
                     .errors_has("Kept off the front (failed_fits drop): ")
                     .leaves("results.txt", oracle.results),
                 dir);
}

// Each refusal: one line after loading (or before it, for a path that cannot
// be used), exit status 1, no scan, the earlier results and the checkpoint
// exactly as they were.
TEST(Checkpoint, ACheckpointOfAnotherRunOrADamagedOneIsRefused) {
    struct Case {
        const char* what;
        void (*prepare)(const ScratchDir& dir);
        std::string checkpoint = "scan.ckpt";
        std::string line;
        bool after_loading = true;
        bool as_unprivileged_user = false;
        std::string more_settings = "";
    };
    const Case cases[] = {
        {"other data",
         [](const ScratchDir& d) {
             generate(d, "--loci 12 --samples 60 --seed 43", "other.csv");
             d.write("scan.ckpt", encode_checkpoint(checkpoint_of(d.file("other.csv"), "0.05", {{0, 20}})));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" is of other data: 12 loci and 60 samples, this data set has 12 loci "
                      "and 80 samples"},
        {"other genotypes",
         [](const ScratchDir& d) {
             generate(d, "--loci 12 --samples 80 --seed 44", "other.csv");
             d.write("scan.ckpt", encode_checkpoint(checkpoint_of(d.file("other.csv"), "0.05", {{0, 20}})));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" is of other data: its genotypes or classes differ"},
        {"other alpha",
         [](const ScratchDir& d) {
             d.write("scan.ckpt", encode_checkpoint(checkpoint_of(d.file("data.csv"), "0.01", {{0, 20}})));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" was made with alpha 0.01, this run has alpha 0.05"},
        {"other treatment of missing calls",
         [](const ScratchDir& d) {
             Checkpoint c = checkpoint_of(d.file("data.csv"), "0.05", {{0, 20}});
             for (auto& setting : c.identity.settings)
                 if (setting.first == "aic_missing") setting.second = "drop";
             d.write("scan.ckpt", encode_checkpoint(c));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" was made with aic_missing drop, this run has aic_missing keep"},
        {"pairs whose AIC is not a number kept off the front",
         [](const ScratchDir& d) {
             Checkpoint c = checkpoint_of(d.file("data.csv"), "0.05", {{0, 20}});
             for (auto& setting : c.identity.settings)
                 if (setting.first == "aic_nan") setting.second = "drop";
             d.write("scan.ckpt", encode_checkpoint(c));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" was made with aic_nan drop, this run has aic_nan keep"},
        // failed_fits enters the identity only as drop, so that checkpoints
        // made before it existed resume a run that keeps failed fits.
        {"failed fits kept off the front",
         [](const ScratchDir& d) {
             Checkpoint c = checkpoint_of(d.file("data.csv"), "0.05", {{0, 20}});
             c.identity.settings.emplace_back("failed_fits", "drop");
             d.write("scan.ckpt", encode_checkpoint(c));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" was made with failed_fits drop, which this run does not know"},
        {"truncated",
         [](const ScratchDir& d) {
             const std::string whole = encode_checkpoint(checkpoint_of(d.file("data.csv"), "0.05", {{0, 20}}));
             d.write("scan.ckpt", whole.substr(0, whole.size() - 9));
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" is damaged: it is cut short"},
        {"garbage bytes", [](const ScratchDir& d) { d.write("scan.ckpt", std::string("\x7f\x45\x4c\x46\x02\x01", 6)); },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" is damaged: it is not an epifront checkpoint"},
        {"a changed byte",
         [](const ScratchDir& d) {
             std::string bytes = encode_checkpoint(checkpoint_of(d.file("data.csv"), "0.05", {{0, 20}}));
             bytes[bytes.size() / 2] ^= 0x10;
             d.write("scan.ckpt", bytes);
         },
         "scan.ckpt", "The checkpoint \"scan.ckpt\" is damaged: its checksum does not match its contents"},
        {"a folder", [](const ScratchDir& d) { ASSERT_EQ(::mkdir(d.file("scan.ckpt").c_str(), 0755), 0); },
         "scan.ckpt", "Cannot use the checkpoint \"scan.ckpt\": it is a folder", false},
        {"a folder that cannot be written",
         [](const ScratchDir& d) { ASSERT_EQ(::mkdir(d.file("locked").c_str(), 0555), 0); }, "locked/scan.ckpt",
         "Cannot write the checkpoint \"locked/scan.ckpt\": Permission denied", false, true},
        {"a folder that does not exist", [](const ScratchDir&) {}, "no/scan.ckpt",
         "Cannot write the checkpoint \"no/scan.ckpt\": No such file or directory", false},
        {"the results file", [](const ScratchDir&) {}, "results.txt",
         "The checkpoint \"results.txt\" is the results file \"results.txt\"", false},
        {"the tsv file", [](const ScratchDir&) {}, "table.tsv",
         "The checkpoint \"table.tsv\" is the tsv file \"./table.tsv\"", false, false, "tsv ./table.tsv\n"},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases) {
        const bool unprivileged = c.as_unprivileged_user;
        RunCase run = RunCase(c.what)
                          .file("parameters.txt", "dim_epi 2\nalpha 0.05\ninfile data.csv\noutfile results.txt\ncheckpoint " +
                                                      c.checkpoint + "\n" + c.more_settings)
                          .file("results.txt", EARLIER)
                          .prepared([](const ScratchDir& d) { generate(d, "--loci 12 --samples 80 --seed 42"); })
                          .prepared(c.prepare)
                          .prepared([unprivileged](const ScratchDir& d) {
                              if (!unprivileged || ::geteuid() != 0) return;
                              ASSERT_EQ(::chmod(d.path().c_str(), 0777), 0);
                              ASSERT_EQ(::chmod(d.file("results.txt").c_str(), 0666), 0);
                          })
                          .merging_errors_into_console()
                          .exits(1)
                          .console_is((c.after_loading ? echo("0.05") + loaded(12, 80) : echo("0.05")) + c.line + "\n")
                          .leaves("results.txt", EARLIER)
                          .keeps(c.checkpoint);
        if (unprivileged) run.as_unprivileged_user();
        table.push_back(run);
    }
    run_cases(table);
}

bool torn_or_foreign(const std::string& bytes, int64_t combinations) {
    Checkpoint c;
    return !failure_message(decode_checkpoint(bytes, c)).empty() || c.combinations != combinations;
}

// Runs killed with SIGKILL at random moments, at the creation of a
// checkpoint save's temporary file, and at that of the results file's;
// after every kill the results file is the earlier one and the checkpoint
// is whole; the run that gets to its end writes the uninterrupted results
// and removes the checkpoint.
TEST(Checkpoint, RunsKilledAtAnyMomentEndWithTheResultsOfAnUninterruptedRun) {
    // Enough pairs that a run lasts long enough to be killed during a save,
    // although most of their fits are left out.
    ScratchDir dir;
    generate(dir, "--loci 1600 --samples 700 --seed 45 --missing 0.02 --duplicate 5:77,300:301 --planted 10,200");
    const std::string expected = uninterrupted_results(dir, "0.05");
    const int64_t combinations = 1600 * 1599 / 2;
    SplitMix64 random{46};
    for (const char* threads : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        dir.write("parameters.txt", settings("0.05", std::string("threads ") + threads + "\n"));
        dir.write("results.txt", EARLIER);
        const std::string hook = "EPIFRONT_TEST_CHECKPOINT_MS=3";
        int kills = 0, save_kills = 0, results_kills = 0, resumed = 0, final_status = -1;
        for (int round = 0; round < 40; ++round) {
            ProgramProcess run(dir.path(), EPIFRONT_TEST_HOOKS_BIN, "console.txt", "", hook);
            // Rounds 0-3 and 8-9: at random moments; 4-7: during a save; the
            // run after the tenth kill is killed as it writes its results.
            if (kills < 4 || (kills >= 8 && kills < 10)) {
                usleep(static_cast<useconds_t>(10000 + random.below(150000)));
                if (run.kill_and_wait(SIGKILL) == 128 + SIGKILL) ++kills;
            } else if (kills < 8) {
                if (kill_when_created(run, dir.path(), ".scan.ckpt.tmp-", 10000)) ++kills, ++save_kills;
            } else if (results_kills == 0) {
                if (kill_when_created(run, dir.path(), ".results.txt.tmp-", 10000)) ++kills, ++results_kills;
            } else {
                final_status = run.wait();
                resumed += dir.read("console.txt").find("Resuming from the checkpoint") != std::string::npos;
                break;
            }
            resumed += dir.read("console.txt").find("Resuming from the checkpoint") != std::string::npos;
            const std::string results = dir.read("results.txt");
            // Before the results were whole, the earlier file stays; once whole, they are the right ones.
            EXPECT_TRUE(results == EARLIER || results == expected) << "after kill " << kills;
            if (dir.exists("scan.ckpt")) {
                EXPECT_FALSE(torn_or_foreign(dir.read("scan.ckpt"), combinations)) << "after kill " << kills;
            }
        }
        EXPECT_EQ(save_kills, 4);
        EXPECT_EQ(results_kills, 1);
        EXPECT_GE(resumed, 4);
        check_outcome(RunCase("the run that gets to its end").leaves("results.txt", expected).leaves_no("scan.ckpt"),
                      RunOutcome{final_status, dir.read("console.txt"), "", ""}, dir, FolderSnapshot{});
        run_command("rm -f '" + dir.path() + "'/.scan.ckpt.tmp-* '" + dir.path() + "'/.results.txt.tmp-*");
    }
}

// SIGINT and SIGTERM save the checkpoint, say so in one line and end the
// run with 128 + the signal; the resumed run ends as an uninterrupted one.
TEST(Checkpoint, AnInterruptedRunSavesItsCheckpointAndSaysSo) {
    // Enough pairs that the run is still scanning when the signal comes,
    // although most of their fits are left out and the rest are certified
    // several at a time: about two million.
    ScratchDir dir;
    generate(dir, "--loci 2000 --samples 800 --seed 47 --missing 0.01");
    const std::string expected = uninterrupted_results(dir, "0.05");
    for (int signal_number : {SIGINT, SIGTERM}) {
        dir.write("parameters.txt", settings("0.05", "threads 2\nprogress 0\n"));
        dir.write("results.txt", EARLIER);
        ProgramProcess run(dir.path(), EPIFRONT_TEST_HOOKS_BIN, "console.txt", "stderr.txt",
                           "EPIFRONT_TEST_CHECKPOINT_MS=20");
        // Into the scan (a save holds scored pairs), well before its end. A
        // slow build (the sanitizers) may make its first saves before any
        // block is complete.
        const auto holds_scored_pairs = [&dir] {
            Checkpoint c;
            return dir.exists("scan.ckpt") && failure_message(decode_checkpoint(dir.read("scan.ckpt"), c)).empty() &&
                   scored_count(c.scored) > 0;
        };
        for (int waited = 0; waited < 60000 && !holds_scored_pairs(); waited += 2) usleep(2000);
        const int status = run.kill_and_wait(signal_number);
        Checkpoint saved;
        ASSERT_EQ(failure_message(decode_checkpoint(dir.read("scan.ckpt"), saved)), "");
        const std::string scored = std::to_string(scored_count(saved.scored));
        check_outcome(RunCase("interrupted")
                          .exits(128 + signal_number)
                          .console_ends("Interrupted: the checkpoint \"scan.ckpt\" holds " + scored +
                                        " of 1999000 pairs scored\n")
                          .leaves("results.txt", EARLIER),
                      RunOutcome{status, dir.read("console.txt"), dir.read("stderr.txt"), ""}, dir, FolderSnapshot{});
        EXPECT_GT(scored_count(saved.scored), 0);
        EXPECT_LT(scored_count(saved.scored), 1999000);

        run_case(RunCase("resumed")
                     .console_has("Resuming from the checkpoint \"scan.ckpt\": " + scored +
                                  " of 1999000 pairs already scored\n")
                     .leaves("results.txt", expected)
                     .leaves_no("scan.ckpt"),
                 dir);
    }
}

}  // namespace
