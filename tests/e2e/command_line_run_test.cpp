// The command line through the real program: each flag against the
// parameter-file line it stands for (the same results, byte for byte),
// flags over the file's lines, --params, --out naming every output, the
// refusals before anything is read, the run without arguments as it always
// was, and the log holding everything the run printed.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/plink_writer.h"
#include "support/end_to_end.h"
#include "support/program_process.h"
#include "support/run_program.h"
#include "support/vcf_writer.h"

namespace {

// A data set with a planted pair, so that both tables have rows, in every
// format the flags name.
struct StudyData {
    // Every file the tests read is written from this one table, so the formats hold the same
    // genotypes and classes.
    GenotypeTable table;
    StudyData() {
        // The generator's CSV lives only until this folder goes at the end of the constructor;
        // what outlasts it is the parsed table.
        ScratchDir scratch;
        const ProgramRun run = run_in(scratch.path(), EPIFRONT_GENERATE_BIN,
                                      "--loci 24 --samples 400 --seed 5 --missing 0.02 --planted 3,11 > g.csv");
        // An EXPECT, because a fatal ASSERT contains a return that GoogleTest does not allow in a
        // constructor. A failed generator is reported here, and the constructor still goes on to
        // parse.
        EXPECT_EQ(run.exit_status, 0);
        table = parse_simple_genotype_csv(scratch.read("g.csv"));
    }
    // Writes the table as CSV, as a PLINK fileset named study, and as VCF with a phenotype file
    // beside it. Two folders filled by this hold the same data, so a difference between their runs
    // comes from the settings.
    void write_into(const ScratchDir& dir) const {
        dir.write("data.csv", genotype_csv_text(table));
        write_plink_fileset(dir.file("study"), table);
        dir.write("data.vcf", vcf_text(table));
        dir.write("data.pheno", phenotype_text(table.classes));
        // Must stay after the line that writes data.vcf, since the BCF is converted from that
        // file.
        convert_vcf(dir.file("data.vcf"), dir.file("data.bcf"), "wb");
    }
};

const StudyData& study() {
    // A function-local static: the generator runs once, at the first call, and later calls get the
    // same table.
    static const StudyData data;
    return data;
}

// Single quotes make the shell take the word as it stands, blanks included. The word itself must
// hold no single quote, which would end the quoting early.
std::string quoted(const std::string& word) { return "'" + word + "'"; }

// One run with its two streams kept apart: `program` has the exit status and the console, `errors`
// what went to standard error.
struct FlagRun {
    ProgramRun program;
    std::string errors;
};

// Runs the program in `dir`. `args` goes to the shell unquoted, so that one string can hold
// several flags; an empty string is a run without arguments, which reads ./parameters.txt.
FlagRun run_with(const ScratchDir& dir, const std::string& args) {
    FlagRun run;
    run.program = run_in(dir.path(), EPIFRONT_BIN, args + " 2>" + quoted(dir.file("stderr.txt")));
    run.errors = dir.read("stderr.txt");
    // The capture file is removed again, so that the folder is left with the run's own files and
    // not the helper's.
    std::remove(dir.file("stderr.txt").c_str());
    return run;
}

// ---------------------------------------------------------------------------
// Each command line against the parameter file that says the same

struct Equivalent {
    std::string what;
    std::string args;                    // the command line
    std::string parameters;              // the parameter file of the same run
    // An empty list stands for a pair of runs that is refused: then r.txt must be missing on both
    // sides.
    std::vector<std::string> outputs;    // the files both must write, byte for byte alike
    // Empty means that no parameters.txt is written at all, not that an empty one is. When it is
    // set, the standard error of the two runs is not compared.
    std::string already_there = "";      // a parameters.txt beside the command line, when it matters
    std::string named_file = "";         // study.txt, for the command lines that name it
};

// BASE ends with a newline and BASE_FLAGS without a blank, so a case adds a whole line to the
// first and " --flag value" to the second. The two must go on saying the same, or every case built
// on them compares different runs.
const std::string BASE = "alpha 0.05\ninfile data.csv\noutfile r.txt\n";
const std::string BASE_FLAGS = "--alpha 0.05 --infile data.csv --outfile r.txt";

TEST(CommandLineRun, EachCommandLineWritesWhatItsParameterFileWrites) {
    const Equivalent cases[] = {
        {"the four settings of old", "--dim_epi 2 " + BASE_FLAGS, "dim_epi 2\n" + BASE, {"r.txt"}},
        {"--bfile names the fileset", "--bfile study --alpha 0.05 --outfile r.txt",
         "alpha 0.05\ninfile study.bed\noutfile r.txt\n", {"r.txt"}},
        {"--vcf with --pheno", "--vcf data.vcf --pheno data.pheno --alpha 0.05 --outfile r.txt",
         "alpha 0.05\ninfile data.vcf\nphenotypes data.pheno\noutfile r.txt\n", {"r.txt"}},
        {"--bcf with --pheno", "--bcf data.bcf --pheno data.pheno --alpha 0.05 --outfile r.txt",
         "alpha 0.05\ninfile data.bcf\nphenotypes data.pheno\noutfile r.txt\n", {"r.txt"}},
        {"--phenotypes as the setting", "--infile data.vcf --phenotypes data.pheno --alpha 0.05 --outfile r.txt",
         "alpha 0.05\ninfile data.vcf\nphenotypes data.pheno\noutfile r.txt\n", {"r.txt"}},
        {"--out names every output", "--infile data.csv --alpha 0.05 --out run",
         "alpha 0.05\ninfile data.csv\noutfile run.results.txt\ntsv run.tsv\nlog run.log\n",
         {"run.results.txt", "run.tsv"}},
        {"a flag naming one of --out's files wins", "--out run --tsv t.tsv --infile data.csv --alpha 0.05",
         "alpha 0.05\ninfile data.csv\noutfile run.results.txt\ntsv t.tsv\nlog run.log\n",
         {"run.results.txt", "t.tsv"}},
        {"--threads", BASE_FLAGS + " --threads 3", BASE + "threads 3\n", {"r.txt"}},
        {"--maf", BASE_FLAGS + " --maf 0.3", BASE + "maf 0.3\n", {"r.txt"}},
        {"--geno", BASE_FLAGS + " --geno 0.015", BASE + "geno 0.015\n", {"r.txt"}},
        {"--aic_missing", BASE_FLAGS + " --aic_missing drop", BASE + "aic_missing drop\n", {"r.txt"}},
        {"--aic_nan", BASE_FLAGS + " --aic_nan drop", BASE + "aic_nan drop\n", {"r.txt"}},
        {"--progress", BASE_FLAGS + " --progress 7", BASE + "progress 7\n", {"r.txt"}},
        {"--tsv", BASE_FLAGS + " --tsv t.tsv", BASE + "tsv t.tsv\n", {"r.txt", "t.tsv"}},
        {"--checkpoint", BASE_FLAGS + " --checkpoint scan.ckpt", BASE + "checkpoint scan.ckpt\n", {"r.txt"}},
        {"--log", BASE_FLAGS + " --log run.log", BASE + "log run.log\n", {"r.txt"}},
        {"--dim_epi 3 is refused as its line is", "--dim_epi 3 " + BASE_FLAGS, "dim_epi 3\n" + BASE, {}},
        {"a number read as its line reads it", "--alpha =0.05e0 --infile data.csv --outfile r.txt",
         "alpha =0.05e0\ninfile data.csv\noutfile r.txt\n", {"r.txt"}},
        {"flags are the whole run: ./parameters.txt beside them is not read",
         "--alpha 0.2 --infile data.csv --outfile other.txt", "alpha 0.2\ninfile data.csv\noutfile other.txt\n",
         {"other.txt"}, "dim_epi 3\nalpha 0.05\ninfile nothing.csv\noutfile r.txt\nmaf 0.4\n"},
        {"--params parameters.txt with a flag over its line", "--params parameters.txt --alpha 0.2 --outfile other.txt",
         "alpha 0.2\ninfile data.csv\noutfile other.txt\n", {"other.txt"},
         "alpha 0.05\ninfile data.csv\noutfile r.txt\n"},
        {"--params names the file; ./parameters.txt is not read",
         "--params study.txt", "alpha 0.01\ninfile data.csv\noutfile s.txt\n", {"s.txt"},
         "alpha 0.9\ninfile nothing.csv\noutfile r.txt\n", "alpha 0.01\ninfile data.csv\noutfile s.txt\n"},
        {"--params with a flag over one of its lines", "--params study.txt --alpha 0.3",
         "alpha 0.3\ninfile data.csv\noutfile s.txt\n", {"s.txt"}, "",
         "alpha 0.01\ninfile data.csv\noutfile s.txt\n"},
    };
    for (const Equivalent& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir by_flags, by_file;
        study().write_into(by_flags);
        study().write_into(by_file);
        if (!c.named_file.empty()) by_flags.write("study.txt", c.named_file);
        if (!c.already_there.empty()) by_flags.write("parameters.txt", c.already_there);
        by_file.write("parameters.txt", c.parameters);

        const FlagRun flags = run_with(by_flags, c.args);
        const FlagRun file = run_with(by_file, "");
        EXPECT_EQ(flags.program.exit_status, file.program.exit_status);
        EXPECT_EQ(mask_elapsed_time(flags.program.console), mask_elapsed_time(file.program.console));
        EXPECT_EQ(flags.errors, file.errors);
        for (const std::string& output : c.outputs) {
            ASSERT_TRUE(by_file.exists(output)) << output;
            ASSERT_TRUE(by_flags.exists(output)) << output;
            EXPECT_EQ(by_flags.read(output), by_file.read(output)) << output;
        }
        if (c.outputs.empty()) {
            EXPECT_FALSE(by_flags.exists("r.txt"));
            EXPECT_FALSE(by_file.exists("r.txt"));
        }
    }
}

// The report's page holds the run's time, so its bytes differ from run to
// run: --out --html must write it where it says, with the other outputs.
TEST(CommandLineRun, OutWithHtmlWritesTheReportBesideTheOtherOutputs) {
    ScratchDir dir;
    study().write_into(dir);
    // --html is given without a value: the page takes its name from --out, as study.html. The
    // prefix is also that of the PLINK fileset in this folder, whose files have other endings.
    const FlagRun run = run_with(dir, "--infile data.csv --alpha 0.05 --out study --html");
    ASSERT_EQ(run.program.exit_status, 0) << run.program.console;
    for (const char* name : {"study.results.txt", "study.tsv", "study.log", "study.html"})
        EXPECT_TRUE(dir.exists(name)) << name;
    // Only a fixed piece of each file is looked for: the opening tag of the page, and the heading
    // of the final table in the results.
    EXPECT_NE(dir.read("study.html").find("<html"), std::string::npos);
    EXPECT_NE(dir.read("study.results.txt").find("The final results:"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Refusals, before anything is read, and the run without arguments

TEST(CommandLineRun, RefusedCommandLinesReadAndWriteNothing) {
    const std::string parameters = "alpha 0.05\ninfile data.csv\noutfile results.txt\n";
    const struct {
        std::string args, line;
    } refusals[] = {
        {"--alpah 0.05", "Unknown flag --alpah (epifront --help lists the flags)"},
        {"--infile data.csv --alpha", "The flag --alpha needs a value"},
        {"--alpha --infile data.csv", "The flag --alpha needs a value"},
        {"--out", "The flag --out needs a value"},
        {"parameters.txt",
         "Unexpected argument \"parameters.txt\": settings are given as --KEY VALUE and a parameter file as "
         "--params FILE (epifront --help lists them)"},
        {"--bfile study --vcf data.vcf", "--bfile and --vcf both name the data: give one of them"},
        {"--html", "The flag --html needs --out PREFIX: the report is PREFIX.html"},
        {"--alpha=0.05", "Unknown flag --alpha=0.05 (epifront --help lists the flags)"},
        {"--out 'my run'",
         "The value of --out holds a blank, a tab or a double quote, which no setting's path or word can: "
         "\"my run\""},
        {"--infile data.csv --out -h", "The flag --out needs a prefix such as results/study, not \"-h\""},
        {"--infile data.csv --out od/",
         "The --out prefix \"od/\" ends in a folder separator: name the files too, as in od/study"},
        // A flag's number is read whole, not from its first digit on.
        {"--infile data.csv --alpha -0.05",
         "The flag --alpha takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, nothing after "
         "it, within the range of numbers), not \"-0.05\""},
        {"--infile data.csv --alpha 0.05abc",
         "The flag --alpha takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, nothing after "
         "it, within the range of numbers), not \"0.05abc\""},
        {"--infile data.csv --alpha nan",
         "The flag --alpha takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, nothing after "
         "it, within the range of numbers), not \"nan\""},
        {"--infile data.csv --alpha '0.05 0.1'",
         "The flag --alpha takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, nothing after "
         "it, within the range of numbers), not \"0.05 0.1\""},
        {"--infile data.csv --threads 4abc", "The flag --threads takes a whole number in digits alone, not \"4abc\""},
        {"--infile data.csv --progress 1,000",
         "The flag --progress takes a whole number in digits alone, not \"1,000\""},
    };
    std::vector<RunCase> cases;
    for (const auto& r : refusals)
        cases.push_back(RunCase(r.args)
                            .file("parameters.txt", parameters)
                            .file("data.csv", SEPARATING)
                            .file("results.txt", EARLIER)
                            .arguments(r.args)
                            .exits(2)
                            .console_is("")
                            .errors_is(r.line + "\n")
                            .keeps_folder());
    // Not even a missing parameter file is mentioned.
    cases.push_back(RunCase("a refusal without a parameter file")
                        .arguments("--threads")
                        .exits(2)
                        .console_is("")
                        .errors_is("The flag --threads needs a value\n")
                        .keeps_folder());
    // A filter's value that its line would refuse is refused from a flag
    // too, before the data is read.
    cases.push_back(RunCase("--maf .05")
                        .file("parameters.txt", parameters)
                        .file("data.csv", SEPARATING)
                        .file("results.txt", EARLIER)
                        .arguments("--params parameters.txt --maf .05")
                        .exits(1)
                        .console_is(settings_echo("2", "0.05", "data.csv", "results.txt") +
                                    "The maf value \".05\" on the command line (--maf) is not a plain decimal "
                                    "number: write one such as maf 0.05\n")
                        .keeps_folder());
    // A value that its row's own check refuses is refused in that check's
    // words, not as a number read in part.
    cases.push_back(RunCase("--threads -1")
                        .file("parameters.txt", parameters)
                        .file("data.csv", SEPARATING)
                        .file("results.txt", EARLIER)
                        .arguments("--params parameters.txt --threads -1")
                        .exits(1)
                        .console_is(settings_echo("2", "0.05", "data.csv", "results.txt") +
                                    "The threads value -1 on the command line (--threads) is negative: write threads "
                                    "0 for every hardware thread, or a number of threads\n")
                        .keeps_folder());
    // A file that is named must be there.
    cases.push_back(RunCase("--params naming no file")
                        .file("parameters.txt", parameters)
                        .file("data.csv", SEPARATING)
                        .file("results.txt", EARLIER)
                        .arguments("--params missing.txt")
                        .exits(1)
                        .console_is("Cannot open the parameter file \"missing.txt\"\n")
                        .keeps_folder());
    run_cases(cases);
}

TEST(CommandLineRun, WithoutArgumentsTheRunIsTheOracleEvenWithALogLine) {
    const std::string parameters = "dim_epi = 2\nalpha = 0.9\ninfile data.csv\noutfile results.txt\n";
    run_cases({
        RunCase("no argument")
            .file("parameters.txt", parameters)
            .file("data.csv", SEPARATING)
            .same_as_oracle()
            .leaves("results.txt", FRONT_HEAD + SEPARATING_FRONT_ROW + FINAL_HEAD + SEPARATING_FINAL_ROW),
        // The oracle knows no log key: the console and the results must
        // not change for it either.
        RunCase("no argument, a log line")
            .file("parameters.txt", parameters + "log run.log\n")
            .file("data.csv", SEPARATING)
            .same_as_oracle()
            .file_has("run.log", "Settings in force:\n"),
        RunCase("flags alone, no parameter file and no line about one")
            .file("data.csv", SEPARATING)
            .arguments("--alpha 0.9 --infile data.csv --outfile results.txt")
            .console_is(settings_echo("2", "0.9", "data.csv", "results.txt") + loaded(2, 4) + SCORING +
                        CLOSING)
            .errors_lacks("parameters.txt")
            .leaves("results.txt", FRONT_HEAD + SEPARATING_FRONT_ROW + FINAL_HEAD + SEPARATING_FINAL_ROW),
        // A folder's parameters.txt that would refuse the run (order 3)
        // changes nothing: with flags, only --params reads a file.
        RunCase("flags beside ./parameters.txt: the file is not read")
            .file("parameters.txt", "dim_epi 3\n" + parameters)
            .file("data.csv", SEPARATING)
            .arguments("--alpha 0.05 --infile data.csv --outfile results.txt")
            .console_is(settings_echo("2", "0.05", "data.csv", "results.txt") + loaded(2, 4) + SCORING +
                        CLOSING)
            .errors_lacks("parameters.txt")
            .leaves("results.txt", SEPARATING_RESULTS),
    });
}

// --version names the commit (as git says it) and the kernels this
// processor gets (as /proc/cpuinfo's flags say).
TEST(CommandLineRun, VersionNamesTheCommitAndTheProcessorsKernels) {
    const ProgramRun version = run_command(quoted(EPIFRONT_BIN) + " --version");
    ASSERT_EQ(version.exit_status, 0);
    // Git's own answer is the expected value. Its errors are thrown away, because the sources may
    // lie outside a repository.
    const ProgramRun head =
        run_command("git -C " + quoted(EPIFRONT_SOURCE_DIR) + " rev-parse --short=12 HEAD 2>/dev/null");
    // 13 is twelve digits and the newline. Without git, or with an abbreviation of another length,
    // the commit is not checked and the rest of the test still runs.
    if (head.exit_status == 0 && head.console.size() == 13) {
        EXPECT_NE(version.console.find("\ncommit " + head.console.substr(0, 12)), std::string::npos)
            << version.console;
    }
    const std::string flags = run_command("grep -m1 '^flags' /proc/cpuinfo").console + " ";
    // Looks for the flag as a whole word. Without the blanks around it, popcnt would be found
    // inside avx512_vpopcntdq.
    const auto has = [&](const char* flag) { return flags.find(" " + std::string(flag) + " ") != std::string::npos; };
    // The choices go from the widest kernel down, and the first whose flags are all there is the
    // one expected. A processor with avx2 and popcnt but no avx512 flags should report popcnt, AIC
    // avx2 and AIC bound avx2.
    const char* counts = has("avx512f") && has("avx512_vpopcntdq") ? "avx512-vpopcntdq"
                         : has("popcnt")                           ? "popcnt"
                                                                   : "portable";
    // The AIC kernel needs popcnt beside avx2, while the bound below needs avx2 alone: with avx2
    // but no popcnt the two lines differ, sse2 here and avx2 there.
    const char* aic = has("avx2") && has("popcnt") ? "avx2" : "sse2";
    const char* bound = has("avx512f") ? "avx512" : has("avx2") ? "avx2" : "sse2";
    EXPECT_NE(version.console.find(std::string("\nSIMD chosen at run time: contingency counts ") + counts +
                                   ", AIC " + aic + ", AIC bound " + bound + "\n"),
              std::string::npos)
        << version.console << flags;
}

// ---------------------------------------------------------------------------
// The log

// The log's head ends at the first empty line after "Settings in force:".
size_t end_of_head(const std::string& log) {
    // The search for the empty line starts at this heading, so an empty line earlier in the log
    // does not end the head.
    const size_t settings = log.find("Settings in force:\n");
    if (settings == std::string::npos) return std::string::npos;
    const size_t blank = log.find("\n\n", settings);
    // The position is just after both newlines, where the run's own lines begin. A missing blank
    // line is passed on as npos, because npos + 2 would wrap round to 1 and look like a valid
    // position.
    return blank == std::string::npos ? blank : blank + 2;
}

// The text without its lines that `drop` picks.
template <typename Picks>
std::string without_lines(const std::string& text, Picks drop) {
    std::string kept;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        const std::string line = text.substr(start, end - start);
        if (!drop(line)) kept += line;
        start = end;
    }
    return kept;
}

// The console's progress lines ("50th/ 276 combinations;"), which the log
// leaves out.
bool progress_line(const std::string& line) { return line.find("th/ ") != std::string::npos; }
// The log's own progress lines of the scan.
bool log_progress_line(const std::string& line) { return line.rfind("Scoring", 0) == 0; }

TEST(CommandLineRun, TheLogHoldsTheHeadAndEveryLineTheRunPrintedInOrder) {
    ScratchDir dir;
    study().write_into(dir);
    // Both streams into one pipe: the order in which the run wrote them.
    const std::string command = "cd " + quoted(dir.path()) + " && " + quoted(EPIFRONT_BIN) +
                                " --infile data.csv --alpha 0.05 --maf 0.01 --out runs/one 2>&1";
    const ProgramRun run = run_command(command);
    ASSERT_EQ(run.exit_status, 1) << "no folder runs/ yet: " << run.console;
    ASSERT_EQ(::mkdir(dir.file("runs").c_str(), 0755), 0);
    const ProgramRun done = run_command(command);
    ASSERT_EQ(done.exit_status, 0) << done.console;
    const std::string log = dir.read("runs/one.log");
    EXPECT_FALSE(dir.exists("runs/one.log.part")) << "put in place at the end";
    const size_t head_end = end_of_head(log);
    ASSERT_NE(head_end, std::string::npos) << log;
    // Every line of the console but its progress lines, and the log's own
    // in their place: its start, its tenths and its end.
    const std::string body = log.substr(head_end);
    EXPECT_EQ(without_lines(body, log_progress_line), without_lines(done.console, progress_line));
    EXPECT_NE(done.console.find(SCORING + progress_lines(50, 276) + "Nondominated sorting...\n"), std::string::npos)
        << done.console;
    EXPECT_EQ(body.find("th/ "), std::string::npos) << body;
    EXPECT_NE(body.find(SCORING + "Scoring started: 0 of 276 pairs scored\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\nScoring ended: 276 of 276 pairs scored (100.0%)"), std::string::npos) << body;
    const std::string told = without_lines(body, [](const std::string& line) { return !log_progress_line(line); });
    EXPECT_LE(std::count(told.begin(), told.end(), '\n'), 11) << "at most the start, nine tenths and the end: " << told;
    EXPECT_NE(done.console.find("\nPairs scored: 276\n"), std::string::npos) << "the closing summary of standard error";

    const std::string head = log.substr(0, head_end);
    EXPECT_EQ(head.rfind("epifront ", 0), 0u) << head;
    EXPECT_NE(head.find("Command line: " + std::string(EPIFRONT_BIN) +
                        " --infile data.csv --alpha 0.05 --maf 0.01 --out runs/one\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("\nFolder: "), std::string::npos) << head;
    for (const char* line : {"\nalpha 0.05\n", "\ninfile data.csv\n", "\nmaf 0.01\n", "\nthreads 0\n",
                             "\n# aic_missing: keep\n", "\n# geno: none\n", "\noutfile runs/one.results.txt\n",
                             "\nlog runs/one.log\n", "\n# threads at work: "})
        EXPECT_NE(head.find(line), std::string::npos) << line << head;

    // The settings block is a parameter file of the same run.
    ScratchDir again;
    study().write_into(again);
    ASSERT_EQ(::mkdir(again.file("runs").c_str(), 0755), 0);
    again.write("parameters.txt", head.substr(head.find("Settings in force:\n") + 19));
    const ProgramRun rerun = run_in(again.path(), EPIFRONT_BIN);
    ASSERT_EQ(rerun.exit_status, 0) << rerun.console;
    EXPECT_EQ(again.read("runs/one.results.txt"), dir.read("runs/one.results.txt"));
    EXPECT_EQ(again.read("runs/one.tsv"), dir.read("runs/one.tsv"));
}

TEST(CommandLineRun, ARefusedRunLeavesItsRefusalInTheLog) {
    ScratchDir dir;
    dir.write("data.csv", "a,b,class\n0,1,0\n0,7,1\n");
    const ProgramRun run =
        run_command("cd " + quoted(dir.path()) + " && " + quoted(EPIFRONT_BIN) + " --infile data.csv --out x 2>&1");
    ASSERT_EQ(run.exit_status, 1) << run.console;
    // A failed run's log is not put in place: it stays where it was
    // written.
    const std::string log = dir.read("x.log.part");
    EXPECT_FALSE(dir.exists("x.log"));
    ASSERT_NE(end_of_head(log), std::string::npos) << log;
    EXPECT_EQ(log.substr(end_of_head(log)), run.console);
    EXPECT_FALSE(dir.exists("x.results.txt"));
}

// A run killed in its scan leaves in the log every line up to the kill.
TEST(CommandLineRun, AKilledRunLeavesTheLinesBeforeTheKillInTheLog) {
    ScratchDir dir;
    const ProgramRun made = run_in(dir.path(), EPIFRONT_GENERATE_BIN, "--loci 1500 --samples 400 --seed 2 > data.csv");
    ASSERT_EQ(made.exit_status, 0);
    dir.write("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile r.txt\nthreads 1\nprogress 1000\nlog run.log\n");
    ProgramProcess process(dir.path(), EPIFRONT_BIN, dir.file("out.txt"), dir.file("err.txt"));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // While the run goes, its log is at run.log.part.
    while (dir.read("run.log.part").find("Computing K2 score and AIC score...\n") == std::string::npos &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int status = process.kill_and_wait(SIGKILL);
    ASSERT_EQ(status, 128 + SIGKILL) << "the scan ended before the kill: make it longer";
    const std::string log = dir.read("run.log.part");
    EXPECT_FALSE(dir.exists("run.log"));
    const std::string console = without_lines(dir.read("out.txt"), progress_line);
    ASSERT_NE(end_of_head(log), std::string::npos) << log;
    // Everything the console got before the kill, and nothing half
    // written; the log may be one line ahead, which reached it before the
    // console's flush.
    const std::string body = without_lines(log.substr(end_of_head(log)), log_progress_line);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.back(), '\n');
    const size_t common = std::min(body.size(), console.size());
    EXPECT_EQ(body.compare(0, common, console, 0, common), 0) << body;
    EXPECT_LE(std::count(body.begin() + common, body.end(), '\n'), 1) << body;
    EXPECT_NE(body.find("Number of loci: 1500\n"), std::string::npos);
}

}  // namespace
