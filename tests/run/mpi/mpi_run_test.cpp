// The program under mpirun on this machine: one scan spread over N
// processes must print the same transcript (elapsed time aside) and write
// the same results file as one plain process, for any N; a rank that fails
// or is lost must end the whole job without touching the results file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run/mpi/mpi_job.h"
#include "support/end_to_end.h"
#include "support/vcf_writer.h"

namespace {

// The single-process run that every job must reproduce: a plain build when
// one is configured, otherwise the literal oracle.
std::string single_process_bin() {
    const std::string plain = EPIFRONT_PLAIN_BIN;
    if (!plain.empty() && access(plain.c_str(), X_OK) == 0) return plain;
    return EPIFRONT_REFERENCE_BIN;
}

const std::string MPIRUN_OPTIONS = " --allow-run-as-root --oversubscribe ";

std::string job_args(int processes) {
    return MPIRUN_OPTIONS + "-np " + std::to_string(processes) + " '" + EPIFRONT_BIN + "'";
}

// A job of `processes` ranks started by mpirun in the case's folder, with
// mpirun's own notices on its standard error.
RunCase job_of(int processes, const std::string& more_args = "") {
    return RunCase(std::to_string(processes) + " processes")
        .run_by(MPIEXEC_BIN)
        .arguments(job_args(processes) + more_args);
}

void generate(const ScratchDir& dir, const std::string& args, const std::string& name = "data.csv") {
    const ProgramRun generated = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > " + name);
    ASSERT_EQ(generated.exit_status, 0) << args;
}

std::string settings(const std::string& alpha, const std::string& threads, const std::string& outfile = "results.txt") {
    return "dim_epi 2\nalpha " + alpha + "\ninfile data.csv\noutfile " + outfile + "\nthreads " + threads + "\n";
}

struct DataCase {
    const char* what;
    std::string generator_args;
    std::string alpha;
};

// Missing codes, exact ties (duplicated loci), singular fits (constant
// loci), NaN AIC, fewer pairs than processes, no pair at all, and enough
// pairs for many progress lines in every process's range.
const DataCase CASES[] = {
    {"missing codes, planted pair", "--loci 40 --samples 300 --seed 21 --missing 0.05 --planted 3,17", "0.05"},
    {"ties", "--loci 30 --samples 200 --seed 22 --missing 0.02 --duplicate 1:2,1:9,4:5,4:28", "100"},
    {"constant loci", "--loci 25 --samples 150 --seed 23 --rare 1,2,7 --constant 0,11", "100"},
    // Eight samples: many fits overflow to a NaN AIC, spread over every
    // process's range, besides exact ties.
    {"NaN scores", "--loci 30 --samples 8 --seed 1 --rare 1,2,14 --duplicate 3:20 --missing 0.1", "1e6"},
    {"fewer pairs than processes", "--loci 3 --samples 50 --seed 24", "1000"},
    {"one locus", "--loci 1 --samples 20 --seed 25", "0.05"},
    {"many progress lines", "--loci 90 --samples 400 --seed 26 --missing 0.01 --duplicate 10:70 --rare 44", "1"},
};

// Every rank reads the VCF with its phenotype file and filters the loci
// itself; rank 0 finds the same data set in each.
TEST(MpiRun, VcfWithFiltersReproducesTheSingleProcessRun) {
    ScratchDir dir;
    generate(dir, "--loci 30 --samples 250 --seed 27 --missing 0.05 --constant 2 --rare 5,6 --planted 3,19");
    const GenotypeTable table = parse_simple_genotype_csv(dir.read("data.csv"));
    dir.write("data.vcf", vcf_text(table));
    convert_vcf(dir.file("data.vcf"), dir.file("data.vcf.gz"), "wz");
    dir.write("data.pheno", phenotype_text(table.classes));
    const RunOutcome alone = run_case(
        RunCase("one process")
            .file("parameters.txt", "dim_epi 2\nalpha 1\ninfile data.vcf.gz\noutfile results.txt\nthreads 2\n"
                                    "phenotypes data.pheno\nmaf 0.05\ngeno 0.06\n"),
        dir);
    ASSERT_EQ(alone.exit_status, 0) << alone.console;
    ASSERT_NE(alone.console.find("Loci left out: "), std::string::npos) << alone.console;
    for (int processes : {2, 3}) {
        run_case(job_of(processes)
                     .file("results.txt", "")
                     .console_is(masked_console(alone.console))
                     .leaves("results.txt", alone.results),
                 dir);
    }
}

TEST(MpiRun, EveryProcessCountReproducesTheSingleProcessRun) {
    for (const DataCase& c : CASES) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        generate(dir, c.generator_args);
        const RunOutcome single =
            run_case(RunCase("one process").run_by(single_process_bin()).file("parameters.txt", settings(c.alpha, "1")),
                     dir);
        ASSERT_EQ(single.exit_status, 0) << c.what << "\n" << single.console;

        for (int processes : {1, 2, 3, 5}) {
            // Two threads per process: the threads' blocks and the
            // processes' ranges both split the scan.
            run_case(job_of(processes)
                         .file("parameters.txt", settings(c.alpha, processes == 5 ? "1" : "2"))
                         .file("results.txt", "")
                         .console_is(masked_console(single.console))
                         .leaves("results.txt", single.results),
                     dir);
        }

        // Started without mpirun, the MPI build is a job of one process.
        run_case(RunCase("without mpirun")
                     .file("results.txt", "")
                     .console_is(masked_console(single.console))
                     .leaves("results.txt", single.results),
                 dir);
    }
}

// Every rank reads the set files and makes the same pair space, so a job
// scores the space's positions as one process does: a set against another
// on generated data, a set against all with a gap on a fileset's map; the
// one process is this build started without mpirun.
TEST(MpiRun, APairSpaceReproducesTheSingleProcessRun) {
    ScratchDir dir;
    generate(dir, "--loci 40 --samples 300 --seed 28 --missing 0.03 --planted 3,17");
    const GenotypeTable table = parse_simple_genotype_csv(dir.read("data.csv"));
    std::string a, b;
    for (int locus : {1, 3, 8, 17, 30}) a += table.names[locus] + "\n";
    for (int locus : {3, 9, 17, 22, 39}) b += table.names[locus] + "\n";
    dir.write("a.txt", a);
    dir.write("b.txt", b);
    const std::string fixture = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/plink/small";
    for (const char* extension : {".bed", ".bim", ".fam"})
        dir.write(std::string("small") + extension, read_file(fixture + extension));
    dir.write("c.txt", "rs2\nrs5\n");
    const std::string spaces[] = {
        settings("50", "2") + "set_a a.txt\nset_b b.txt\n",
        "dim_epi 2\nalpha 50\ninfile small.bed\noutfile results.txt\nthreads 2\nset_a c.txt\nset_b all\ngap 1.5\n",
    };
    for (const std::string& params : spaces) {
        dir.write("parameters.txt", params);
        const RunOutcome alone =
            run_case(RunCase("without mpirun").file("results.txt", "").errors_has(": set_a "), dir);
        ASSERT_EQ(alone.exit_status, 0) << alone.console;
        for (int processes : {2, 3})
            run_case(job_of(processes)
                         .file("results.txt", "")
                         .console_is(masked_console(alone.console))
                         .leaves("results.txt", alone.results)
                         .errors_is(alone.errors),
                     dir);
    }
}

// Jobs of two and three ranks, given `more_args` after the program, leave
// the results file and the table for programs that the one-process run
// `alone` left, and print its console and standard error.
void expect_jobs_as_one_process(const RunOutcome& alone, const std::string& expected_table,
                                const std::string& more_args, const ScratchDir& dir) {
    for (int processes : {2, 3}) {
        run_case(job_of(processes, more_args)
                     .file("results.txt", "")
                     .file("results.tsv", "")
                     .console_is(masked_console(alone.console))
                     .leaves("results.txt", alone.results)
                     .leaves("results.tsv", expected_table)
                     .errors_is(alone.errors),
                 dir);
    }
}

// The settings of readable output reach every rank, from the parameter file
// and from the flags alike: the complete-case AIC is each rank's share, the
// table for programs and standard error (notes and summary, from rank 0
// alone) are those of the program started on its own.
TEST(MpiRun, CompleteCaseAicTableAndNotesAsOneProcess) {
    ScratchDir dir;
    generate(dir, "--loci 30 --samples 300 --seed 27 --missing 0.2 --planted 4,19");
    const RunOutcome alone = run_case(RunCase("one process")
                                          .file("parameters.txt",
                                                settings("1e4", "2") + "tsv results.tsv\n")
                                          .arguments("--params parameters.txt --aic_missing drop"),
                                      dir);
    ASSERT_EQ(alone.exit_status, 0) << alone.console;
    const std::string expected_table = dir.read("results.tsv");
    expect_jobs_as_one_process(alone, expected_table, " --params parameters.txt --aic_missing drop", dir);
}

// aic_nan drop takes the pairs whose AIC is not a number off the merged
// front of every rank, as one process takes them off its own.
TEST(MpiRun, PairsWhoseAicIsNotANumberKeptOffAsByOneProcess) {
    ScratchDir dir;
    generate(dir, "--loci 30 --samples 8 --seed 1 --rare 1,2,14 --duplicate 3:20 --missing 0.1");
    const std::string with_drop = settings("1e6", "2") + "aic_nan drop\ntsv results.tsv\n";
    const RunOutcome kept = run_case(RunCase("one process, aic_nan keep").file("parameters.txt", settings("1e6", "2")),
                                     dir);
    ASSERT_NE(kept.results.find("nan"), std::string::npos) << kept.results;
    const RunOutcome alone = run_case(RunCase("one process").file("parameters.txt", with_drop), dir);
    ASSERT_EQ(alone.exit_status, 0) << alone.console;
    ASSERT_NE(alone.errors.find("Kept off the front (aic_nan drop): "), std::string::npos) << alone.errors;
    const std::string expected_table = dir.read("results.tsv");
    expect_jobs_as_one_process(alone, expected_table, "", dir);
}

// failed_fits drop: the failed fits of every rank reach rank 0 as NaNs and
// leave the merged front, as one process leaves them off its own.
TEST(MpiRun, FailedFitsKeptOffAsByOneProcess) {
    ScratchDir dir;
    generate(dir, "--loci 30 --samples 8 --seed 1 --rare 1,2,14 --duplicate 3:20 --missing 0.1");
    const std::string with_drop = settings("1e6", "2") + "failed_fits drop\ntsv results.tsv\n";
    const RunOutcome alone = run_case(RunCase("one process").file("parameters.txt", with_drop), dir);
    ASSERT_EQ(alone.exit_status, 0) << alone.console;
    ASSERT_NE(alone.errors.find("Kept off the front (failed_fits drop): "), std::string::npos) << alone.errors;
    const std::string expected_table = dir.read("results.tsv");
    expect_jobs_as_one_process(alone, expected_table, "", dir);
}

// Runs that rank 0 ends before its scan (a refused order, a results file
// that cannot be written, a data file that cannot be read) end the same way,
// with the same exit status, and the other ranks go with them.
TEST(MpiRun, RunsThatEndBeforeTheScanEndAsTheSingleProcessRunDoes) {
    struct EarlyEnd {
        const char* what;
        std::string parameters;
        int exit_status;
    };
    const EarlyEnd cases[] = {
        {"refused order", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\n", 0},
        {"results file in a missing folder", settings("0.05", "1", "missing/results.txt"), 1},
        {"missing data file", "dim_epi 2\nalpha 0.05\ninfile absent.csv\noutfile results.txt\n", 1},
    };
    for (const EarlyEnd& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        generate(dir, "--loci 12 --samples 60 --seed 27");
        const RunOutcome single = run_case(RunCase("one process")
                                               .run_by(single_process_bin())
                                               .file("parameters.txt", c.parameters)
                                               .file("results.txt", EARLIER)
                                               .exits(c.exit_status),
                                           dir);
        ASSERT_EQ(single.exit_status, c.exit_status) << single.console;
        for (int processes : {2, 5}) {
            run_case(job_of(processes)
                         .exits(c.exit_status)
                         .console_is(single.console)
                         .console_lacks("The total time")
                         .leaves("results.txt", EARLIER),
                     dir);
        }
    }
}

// The console of rank 0 up to the end of loading, as the plain run prints it.
std::string loading_transcript(const std::string& console) {
    const std::string key = "Number of samples: ";
    const size_t at = console.find(key);
    if (at == std::string::npos) return "no loading lines in:\n" + console;
    return console.substr(0, console.find('\n', at) + 1);
}

std::string last_console_line(const std::string& console) {
    std::string text = console;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// Rank 0 alone writes the report, which names the processes of the job; the
// console and the results file are those of the job without it, and a report
// path that cannot be written ends the job before loading.
TEST(MpiRun, RankZeroWritesTheReportAndChangesNothingElse) {
    ScratchDir dir;
    generate(dir, "--loci 30 --samples 8 --seed 1 --rare 1,2,14 --duplicate 3:20 --missing 0.1");
    const RunOutcome plain = run_case(job_of(3).file("parameters.txt", settings("1e6", "2")), dir);
    ASSERT_EQ(plain.exit_status, 0) << plain.console;

    run_case(job_of(3)
                 .file("parameters.txt", settings("1e6", "2") + "report report.html\n")
                 .console_is(masked_console(plain.console))
                 .leaves("results.txt", plain.results)
                 .file_has("report.html", "2 per process, 3 processes")
                 // Each process counts only its own fits: no share is claimed for the job.
                 .file_lacks("report.html", "pruning"),
             dir);

    run_case(job_of(3)
                 .file("parameters.txt", settings("1e6", "2") + "report missing/report.html\n")
                 .exits(1)
                 .console_ends("\nCannot write the report file \"missing/report.html\"\n")
                 .console_lacks("Reading data")
                 .leaves("results.txt", plain.results),
             dir);
}

// Rank 0 runs in folder a/, ranks 1 and 2 in folder b/, which is set up
// differently: a cluster node that sees other files. The job must end after
// loading with one line naming rank 1 and the cause, and exit status 1.
TEST(MpiRun, ARankThatCannotLoadTheSameDataEndsTheJobWithOneLine) {
    struct RankFault {
        const char* what;
        std::string b_parameters;  // empty: no parameters.txt in b/
        std::string b_data_args;   // generator arguments; empty: b_data_text
        std::string b_data_text;   // both empty: no data file in b/
        std::string expected_cause;  // empty: the plain run's own error line in b/
    };
    const std::string params = settings("0.05", "1");
    const std::string data_args = "--loci 10 --samples 300 --seed 28";
    const RankFault cases[] = {
        {"no data file", params, "", "", ""},
        {"no parameter file", "", data_args, "", ""},
        {"malformed data file", params, "", "rs1,rs2,class\n0,1,0\n0,7,1\n", ""},
        {"another order", "dim_epi 3\ninfile data.csv\n", data_args, "", "Its parameter file sets dim_epi 3"},
        {"fewer loci", params, "--loci 9 --samples 300 --seed 28", "",
         "Its data set has 9 loci and 300 samples, rank 0's has 10 loci and 300 samples"},
        {"other genotypes", params, "--loci 10 --samples 300 --seed 29", "", "Its data set differs from rank 0's"},
    };
    for (const RankFault& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir a, b;
        generate(a, data_args);
        a.write("parameters.txt", params);
        if (!c.b_parameters.empty()) b.write("parameters.txt", c.b_parameters);
        if (!c.b_data_args.empty()) generate(b, c.b_data_args);
        if (!c.b_data_text.empty()) b.write("data.csv", c.b_data_text);

        const RunOutcome single = run_case(RunCase("one process in a/").run_by(single_process_bin()), a);
        ASSERT_EQ(single.exit_status, 0) << single.console;
        std::string cause = c.expected_cause;
        if (cause.empty()) {
            // The plain program's own line for the same fault.
            const RunOutcome plain_in_b =
                run_case(RunCase("one process in b/").run_by(single_process_bin()).exits(1), b);
            cause = c.b_parameters.empty() ? plain_in_b.console.substr(0, plain_in_b.console.find('\n'))
                                           : last_console_line(plain_in_b.console);
        }

        run_case(RunCase("rank 0 in a/, ranks 1 and 2 in b/")
                     .run_by(MPIEXEC_BIN)
                     .arguments(MPIRUN_OPTIONS + "-np 1 -wdir '" + a.path() + "' '" + EPIFRONT_BIN + "' : -np 2 -wdir '" +
                                b.path() + "' '" + EPIFRONT_BIN + "'")
                     .file("results.txt", EARLIER)
                     .fails()
                     .console_is(loading_transcript(single.console) + "Rank 1: " + cause + "\n")
                     .leaves("results.txt", EARLIER),
                 a);
    }
}

// --- Losing a rank in the middle of the scan -------------------------------

// A scan long enough for a rank to be hit while it is scoring, whatever the
// speed of the kernels: 8 million pairs on one thread per process.
void write_long_scan(const ScratchDir& dir) {
    generate(dir, "--loci 4000 --samples 1000 --seed 30 --missing 0.01");
    dir.write("parameters.txt", settings("0.05", "1"));
    dir.write("results.txt", EARLIER);
}

// The name of this machine, as every rank of a job on it gives its host.
std::string this_host() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// Waits for the job's first progress line, then sends `signal` to `rank`,
// whose process id goes to `victim`.
void signal_rank_after_first_progress(const BackgroundJob& job, int rank, int signal, pid_t& victim) {
    ASSERT_TRUE(wait_for_console_text(job.console_path, "th/ ", std::chrono::seconds(120)))
        << "no progress line:\n" << read_file(job.console_path);
    victim = rank_pid(job.pid, rank);
    ASSERT_GT(victim, 0) << "rank " << rank << " not found";
    ASSERT_EQ(kill(victim, signal), 0);
}

TEST(MpiRun, AKilledRankEndsTheJobAndLeavesTheResultsFile) {
    ScratchDir dir;
    write_long_scan(dir);
    BackgroundJob job(dir.path(), 3);
    pid_t victim = 0;
    ASSERT_NO_FATAL_FAILURE(signal_rank_after_first_progress(job, 2, SIGKILL, victim));

    const int status = job.wait_for_end(std::chrono::seconds(60));
    ASSERT_NE(status, -1) << "the job did not end after losing a rank";
    check_outcome(RunCase("rank 2 killed").fails().console_lacks("Nondominated sorting...").leaves("results.txt", EARLIER),
                  RunOutcome{status, read_file(job.console_path), read_file(dir.file("mpirun-stderr.txt")), ""}, dir,
                  FolderSnapshot{});
}

// A rank that stops answering (here: stopped by a signal, as a node that
// hangs) is given up after the configured silence and the job ends. Until
// then the progress lines of the ranges before its own keep coming.
TEST(MpiRun, ARankThatFallsSilentEndsTheJobAndLeavesTheResultsFile) {
    constexpr int SILENCE_SECONDS = 10;
    // Ranges that take a few seconds (most fits are left out, so a pair
    // costs about a microsecond): rank 2 is most likely still scoring when
    // it is stopped, and ranks 0 and 1 are done long before the silence runs
    // out. A rank stopped after its share, on a busy machine, is found out
    // the same way: rank 0 hears from every rank once more before it goes on.
    ScratchDir dir;
    generate(dir, "--loci 4000 --samples 1000 --seed 31 --missing 0.01");
    dir.write("parameters.txt", settings("0.05", "1") + "mpi_silence " + std::to_string(SILENCE_SECONDS) + "\n");
    dir.write("results.txt", EARLIER);
    const int64_t combinations = int64_t{4000} * 3999 / 2;

    BackgroundJob job(dir.path(), 3);
    pid_t victim = 0;
    ASSERT_NO_FATAL_FAILURE(signal_rank_after_first_progress(job, 2, SIGSTOP, victim));

    const int status = job.wait_for_end(std::chrono::seconds(SILENCE_SECONDS + 60));
    if (status == -1) kill(victim, SIGKILL);
    ASSERT_NE(status, -1) << "the job did not end after a rank fell silent";
    // Ranks 0 and 1 hold the first two thirds of the pairs; line k is due
    // once k - 1 pairs are scored.
    const int64_t due = (combinations * 2 / 3 + 1) / 50 * 50;
    check_outcome(RunCase("rank 2 stopped")
                      .fails()
                      .console_ends("\nRank 2 (" + this_host() + "): Lost: nothing heard from it for " +
                                    std::to_string(SILENCE_SECONDS) + " seconds\n")
                      .console_has("\n" + std::to_string(due) + "th/ " + std::to_string(combinations) +
                                   " combinations;\n")
                      .console_lacks("Nondominated sorting...")
                      .leaves("results.txt", EARLIER),
                  RunOutcome{status, read_file(job.console_path), read_file(dir.file("mpirun-stderr.txt")), ""}, dir,
                  FolderSnapshot{});
}

}  // namespace
