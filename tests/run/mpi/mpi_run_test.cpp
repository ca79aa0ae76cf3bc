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
#include "support/run_program.h"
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

// Runs mpirun in `dir` with standard output alone as the console: mpirun's
// own notices go to its standard error, which is kept for failure messages.
ProgramRun run_job(const std::string& dir, const std::string& args, std::string* notices = nullptr) {
    const ProgramRun run =
        run_command("cd '" + dir + "' && '" MPIEXEC_BIN "' " + args + " 2>mpirun-stderr.txt");
    if (notices) *notices = read_file(dir + "/mpirun-stderr.txt");
    return run;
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
    dir.write("parameters.txt",
              "dim_epi 2\nalpha 1\ninfile data.vcf.gz\noutfile results.txt\nthreads 2\nphenotypes data.pheno\n"
              "maf 0.05\ngeno 0.06\n");
    const ProgramRun alone = run_in(dir.path(), EPIFRONT_BIN);
    ASSERT_EQ(alone.exit_status, 0) << alone.console;
    ASSERT_NE(alone.console.find("Loci left out: "), std::string::npos) << alone.console;
    const std::string expected_results = dir.read("results.txt");
    for (int processes : {2, 3}) {
        dir.write("results.txt", "");
        std::string notices;
        const ProgramRun job = run_job(dir.path(), job_args(processes), &notices);
        EXPECT_EQ(job.exit_status, 0) << processes << " processes\n" << notices;
        EXPECT_EQ(mask_elapsed_time(job.console), mask_elapsed_time(alone.console)) << processes << " processes";
        EXPECT_EQ(dir.read("results.txt"), expected_results) << processes << " processes";
    }
}

TEST(MpiRun, EveryProcessCountReproducesTheSingleProcessRun) {
    for (const DataCase& c : CASES) {
        ScratchDir dir;
        generate(dir, c.generator_args);
        dir.write("parameters.txt", settings(c.alpha, "1"));
        const ProgramRun single = run_in(dir.path(), single_process_bin());
        ASSERT_EQ(single.exit_status, 0) << c.what << "\n" << single.console;
        const std::string expected_console = mask_elapsed_time(single.console);
        const std::string expected_results = dir.read("results.txt");

        for (int processes : {1, 2, 3, 5}) {
            // Two threads per process: the threads' blocks and the
            // processes' ranges both split the scan.
            dir.write("parameters.txt", settings(c.alpha, processes == 5 ? "1" : "2"));
            dir.write("results.txt", "");
            std::string notices;
            const ProgramRun job = run_job(dir.path(), job_args(processes), &notices);
            EXPECT_EQ(job.exit_status, 0) << c.what << ", " << processes << " processes\n" << notices;
            EXPECT_EQ(mask_elapsed_time(job.console), expected_console) << c.what << ", " << processes << " processes";
            EXPECT_EQ(dir.read("results.txt"), expected_results) << c.what << ", " << processes << " processes";
        }

        // Started without mpirun, the MPI build is a job of one process.
        dir.write("results.txt", "");
        const ProgramRun alone = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(alone.exit_status, 0) << c.what << " without mpirun";
        EXPECT_EQ(mask_elapsed_time(alone.console), expected_console) << c.what << " without mpirun";
        EXPECT_EQ(dir.read("results.txt"), expected_results) << c.what << " without mpirun";
    }
}

// Runs that rank 0 ends before its scan (a refused order, a results file
// that cannot be written, a data file that cannot be read) end the same way,
// with the same exit status, and the other ranks go with them.
// The settings of readable output reach every rank, from the parameter file
// and from the flags alike: the complete-case AIC is each rank's share, the
// table for programs and standard error (notes and summary, from rank 0
// alone) are those of the program started on its own.
TEST(MpiRun, CompleteCaseAicTableAndNotesAsOneProcess) {
    ScratchDir dir;
    generate(dir, "--loci 30 --samples 300 --seed 27 --missing 0.2 --planted 4,19");
    dir.write("parameters.txt", settings("1e4", "2") + "tsv results.tsv\n");
    const ProgramRun alone = run_in(dir.path(), EPIFRONT_BIN, "--aic_missing drop");
    ASSERT_EQ(alone.exit_status, 0) << alone.console;
    const std::string expected_results = dir.read("results.txt"), expected_table = dir.read("results.tsv");
    ASSERT_NE(alone.errors.find("Note: parameters.txt in this folder was read as well"), std::string::npos)
        << alone.errors;
    for (int processes : {2, 3}) {
        dir.write("results.txt", "");
        dir.write("results.tsv", "");
        std::string notices;
        const ProgramRun job = run_job(dir.path(), job_args(processes) + " --aic_missing drop", &notices);
        EXPECT_EQ(job.exit_status, 0) << processes << " processes\n" << notices;
        EXPECT_EQ(mask_elapsed_time(job.console), mask_elapsed_time(alone.console)) << processes << " processes";
        EXPECT_EQ(dir.read("results.txt"), expected_results) << processes << " processes";
        EXPECT_EQ(dir.read("results.tsv"), expected_table) << processes << " processes";
        EXPECT_EQ(notices, alone.errors) << processes << " processes";
    }
}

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
        ScratchDir dir;
        generate(dir, "--loci 12 --samples 60 --seed 27");
        dir.write("parameters.txt", c.parameters);
        dir.write("results.txt", "earlier results\n");
        const ProgramRun single = run_in(dir.path(), single_process_bin());
        ASSERT_EQ(single.exit_status, c.exit_status) << c.what << "\n" << single.console;
        for (int processes : {2, 5}) {
            const ProgramRun job = run_job(dir.path(), job_args(processes));
            EXPECT_EQ(job.exit_status, c.exit_status) << c.what << ", " << processes << " processes";
            EXPECT_EQ(job.console, single.console) << c.what << ", " << processes << " processes";
            EXPECT_EQ(dir.read("results.txt"), "earlier results\n") << c.what;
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
    dir.write("parameters.txt", settings("1e6", "2"));
    const ProgramRun plain = run_job(dir.path(), job_args(3));
    ASSERT_EQ(plain.exit_status, 0) << plain.console;
    const std::string expected_results = dir.read("results.txt");

    dir.write("parameters.txt", settings("1e6", "2") + "report report.html\n");
    const ProgramRun reported = run_job(dir.path(), job_args(3));
    EXPECT_EQ(reported.exit_status, 0) << reported.console;
    EXPECT_EQ(mask_elapsed_time(reported.console), mask_elapsed_time(plain.console));
    EXPECT_EQ(dir.read("results.txt"), expected_results);
    EXPECT_NE(dir.read("report.html").find("2 per process, 3 processes"), std::string::npos);
    // Each process counts only its own fits: no share is claimed for the job.
    EXPECT_EQ(dir.read("report.html").find("pruning"), std::string::npos);

    dir.write("parameters.txt", settings("1e6", "2") + "report missing/report.html\n");
    const ProgramRun refused = run_job(dir.path(), job_args(3));
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(last_console_line(refused.console), "Cannot write the report file \"missing/report.html\"");
    EXPECT_EQ(refused.console.find("Reading data"), std::string::npos);
    EXPECT_EQ(dir.read("results.txt"), expected_results);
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
        ScratchDir dir;
        const std::string a = dir.file("a"), b = dir.file("b");
        ASSERT_EQ(std::system(("mkdir '" + a + "' '" + b + "'").c_str()), 0);
        generate(dir, data_args, "a/data.csv");
        write_file(a + "/parameters.txt", params);
        if (!c.b_parameters.empty()) write_file(b + "/parameters.txt", c.b_parameters);
        if (!c.b_data_args.empty()) generate(dir, c.b_data_args, "b/data.csv");
        if (!c.b_data_text.empty()) write_file(b + "/data.csv", c.b_data_text);

        const ProgramRun single = run_in(a, single_process_bin());
        ASSERT_EQ(single.exit_status, 0) << single.console;
        std::string cause = c.expected_cause;
        if (cause.empty()) {
            // The plain program's own line for the same fault.
            const ProgramRun plain_in_b = run_in(b, single_process_bin());
            cause = c.b_parameters.empty() ? plain_in_b.console.substr(0, plain_in_b.console.find('\n'))
                                           : last_console_line(plain_in_b.console);
        }

        write_file(a + "/results.txt", "earlier results\n");
        const std::string args = MPIRUN_OPTIONS + "-np 1 -wdir '" + a + "' '" + EPIFRONT_BIN + "' : -np 2 -wdir '" +
                                 b + "' '" + EPIFRONT_BIN + "'";
        const ProgramRun job = run_job(dir.path(), args);
        EXPECT_NE(job.exit_status, 0) << c.what;
        EXPECT_EQ(job.console, loading_transcript(single.console) + "Rank 1: " + cause + "\n") << c.what;
        EXPECT_EQ(read_file(a + "/results.txt"), "earlier results\n") << c.what;
    }
}

// --- Losing a rank in the middle of the scan -------------------------------

// A scan long enough for a rank to be hit while it is scoring, whatever the
// speed of the kernels: 8 million pairs on one thread per process.
void write_long_scan(const ScratchDir& dir) {
    generate(dir, "--loci 4000 --samples 1000 --seed 30 --missing 0.01");
    dir.write("parameters.txt", settings("0.05", "1"));
    dir.write("results.txt", "earlier results\n");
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
    EXPECT_NE(status, 0);
    const std::string console = read_file(job.console_path);
    EXPECT_EQ(console.find("Nondominated sorting..."), std::string::npos) << console;
    EXPECT_EQ(dir.read("results.txt"), "earlier results\n");
}

// A rank that stops answering (here: stopped by a signal, as a node that
// hangs) is given up after the configured silence and the job ends. Until
// then the progress lines of the ranges before its own keep coming.
TEST(MpiRun, ARankThatFallsSilentEndsTheJobAndLeavesTheResultsFile) {
    if (EPIFRONT_MPI_SILENCE_SECONDS > 30)
        GTEST_SKIP() << "configure with -DEPIFRONT_MPI_SILENCE_SECONDS=10 or less to run this test";
    // Ranges that take a few seconds (most fits are left out, so a pair
    // costs about a microsecond): rank 2 is still scoring when it is stopped,
    // even on a busy machine, and ranks 0 and 1 are done long before the
    // silence runs out. A rank stopped after its share would instead hold
    // the others in MPI_Finalize, which is not what this test is about.
    ScratchDir dir;
    generate(dir, "--loci 4000 --samples 1000 --seed 31 --missing 0.01");
    dir.write("parameters.txt", settings("0.05", "1"));
    dir.write("results.txt", "earlier results\n");
    const int64_t combinations = int64_t{4000} * 3999 / 2;

    BackgroundJob job(dir.path(), 3);
    pid_t victim = 0;
    ASSERT_NO_FATAL_FAILURE(signal_rank_after_first_progress(job, 2, SIGSTOP, victim));

    const int status = job.wait_for_end(std::chrono::seconds(EPIFRONT_MPI_SILENCE_SECONDS + 60));
    if (status == -1) kill(victim, SIGKILL);
    ASSERT_NE(status, -1) << "the job did not end after a rank fell silent";
    EXPECT_NE(status, 0);
    const std::string console = read_file(job.console_path);
    EXPECT_EQ(last_console_line(console), "Rank 2: Lost: nothing heard from it for " +
                                              std::to_string(EPIFRONT_MPI_SILENCE_SECONDS) + " seconds");
    // Ranks 0 and 1 hold the first two thirds of the pairs; line k is due
    // once k - 1 pairs are scored.
    const int64_t due = (combinations * 2 / 3 + 1) / 50 * 50;
    EXPECT_NE(console.find("\n" + std::to_string(due) + "th/ " + std::to_string(combinations) + " combinations;\n"),
              std::string::npos)
        << "line " << due << " missing:\n" << console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
    EXPECT_EQ(console.find("Nondominated sorting..."), std::string::npos);
    EXPECT_EQ(dir.read("results.txt"), "earlier results\n");
}

}  // namespace
