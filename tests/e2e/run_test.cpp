// The real program in a scratch folder: whole console transcripts (the
// elapsed time masked), results files and exit statuses. Every expected text
// here is worked out by hand from tiny data sets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/run_program.h"

namespace {

const std::string ECHO_HEAD = "--------Initializing parameters--------\n";

std::string echo(const std::string& dim, const std::string& alpha, const std::string& in, const std::string& out) {
    return ECHO_HEAD + "Dimension of epistatic iteraction: " + dim + "\nP-value after Bonferroni correction: " +
           alpha + "\nInput file path: " + in + "\nOutput file path: " + out + "\n";
}

std::string loaded(int loci, int samples) {
    return "-------------Reading data-------------\n\n-------Reading data completed!--------\n"
           "Number of loci: " + std::to_string(loci) + "\nNumber of samples: " + std::to_string(samples) + "\n";
}

const std::string SCORING = "\nComputing K2 score and AIC score...\n";
const std::string TAIL = "Nondominated sorting...\nPost processing...\n\nThe total time: <t> seconds\n";
const std::string HEAD1 = "The nondominated results:\nLoci 1    Loci 2    K2 score            AIC score           \n";
const std::string HEAD2 = "\nThe final results:\nLoci 1    Loci 2    Chi-square score    Pvalue              \n";

std::string parameters(const std::string& alpha, const std::string& data = "data.csv") {
    return "dim_epi = 2\nalpha = " + alpha + "\ninfile " + data + "\noutfile results.txt\n";
}

// Two loci, four samples: (0,0) twice in class 0, (1,1) twice in class 1. K2 is
// 2 ln 3; the design columns of g1, g2 and g1*g2 are equal, so the first
// matrix is singular, the passes stop after one and the AIC is 8 + 8 ln 2;
// the chi-square statistic is 4 with p = 0.857123.
const std::string SEPARATING = "a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1\n";
const std::string SEPARATING_ROW = "a         b         2.19722             13.5452             \n";

// With alpha 0.9 the pair's p-value 0.857123 lies below the threshold
// (C = 1); with 0.05 it does not and the second table is its head alone.
TEST(EndToEnd, PairIsReportedOnlyBelowTheThreshold) {
    struct Case {
        std::string alpha;
        std::string final_rows;
    };
    const Case cases[] = {
        {"0.9", "a         b         4                   0.857123            \n"},
        {"0.05", ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("parameters.txt", parameters(c.alpha));
        dir.write("data.csv", SEPARATING);
        const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(run.exit_status, 0) << c.alpha;
        EXPECT_EQ(mask_elapsed_time(run.console),
                  echo("2", c.alpha, "data.csv", "results.txt") + loaded(2, 4) + SCORING + TAIL)
            << c.alpha;
        EXPECT_EQ(dir.read("results.txt"), HEAD1 + SEPARATING_ROW + HEAD2 + c.final_rows) << c.alpha;
    }
}

TEST(EndToEnd, OneLocusHasNoPairs) {
    ScratchDir dir;
    dir.write("parameters.txt", parameters("0.05"));
    dir.write("data.csv", "a,class\n1,0\n2,1\n");
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(mask_elapsed_time(run.console),
              echo("2", "0.05", "data.csv", "results.txt") + loaded(1, 2) + SCORING + TAIL);
    EXPECT_EQ(dir.read("results.txt"), HEAD1 + HEAD2);
}

// Sixteen loci constant at 0 and classes 0, 0, 1, 1: all 120 pairs tie with
// K2 ln 30 and AIC 8 + 8 ln 2 (singular matrix), so only the first pair is
// kept; its chi-square statistic is 0 and nothing passes.
TEST(EndToEnd, HundredTwentyPairsPrintTwoProgressLines) {
    ScratchDir dir;
    std::string data;
    for (int c = 1; c <= 16; ++c) data += "L" + std::to_string(c) + ",";
    data += "class\n";
    for (int label : {0, 0, 1, 1}) {
        for (int c = 1; c <= 16; ++c) data += "0,";
        data += std::to_string(label) + "\n";
    }
    dir.write("parameters.txt", parameters("1"));
    dir.write("data.csv", data);
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(mask_elapsed_time(run.console), echo("2", "1", "data.csv", "results.txt") + loaded(16, 4) +
                                                  SCORING + "50th/ 120 combinations;\n100th/ 120 combinations;\n" +
                                                  TAIL);
    EXPECT_EQ(dir.read("results.txt"),
              HEAD1 + "L1        L2        3.4012              13.5452             \n" + HEAD2);
}

TEST(EndToEnd, RefusedOrderTouchesNothing) {
    ScratchDir dir;
    dir.write("parameters.txt", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\n");
    dir.write("data.csv", SEPARATING);
    dir.write("results.txt", "earlier results\n");
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.console,
              echo("3", "0.05", "data.csv", "results.txt") + "\nSorry...this version is only for 2-loci epistasis\n");
    EXPECT_EQ(dir.read("results.txt"), "earlier results\n");
}

TEST(EndToEnd, FinishedRunReplacesAnEarlierResultsFile) {
    ScratchDir dir;
    dir.write("parameters.txt", parameters("0.05"));
    dir.write("data.csv", SEPARATING);
    dir.write("results.txt", std::string(5000, 'x'));
    EXPECT_EQ(run_in(dir.path(), EPIFRONT_BIN).exit_status, 0);
    EXPECT_EQ(dir.read("results.txt"), HEAD1 + SEPARATING_ROW + HEAD2);
}

TEST(EndToEnd, MissingParameterFileKeepsTheDefaults) {
    ScratchDir dir;
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.console, "Cannot open the parameter file \"parameters.txt\"\n" + echo("2", "0", "", "") +
                               "Cannot write the results file \"\"\n");
}

TEST(EndToEnd, RefusalsBeforeLoadingLeaveResultsUntouched) {
    struct Case {
        const char* what;
        std::string params;
        std::string console_tail;
    };
    const Case cases[] = {
        {"results folder missing", "infile data.csv\noutfile no/such/dir/r.txt\n",
         "Cannot write the results file \"no/such/dir/r.txt\"\n"},
        {"results path is a folder", "infile data.csv\noutfile sub\n", "Cannot write the results file \"sub\"\n"},
        {"results folder is a file", "infile data.csv\noutfile data.csv/r.txt\n",
         "Cannot write the results file \"data.csv/r.txt\"\n"},
        {"data file missing", "infile nope.csv\noutfile results.txt\n",
         "-------------Reading data-------------\nCannot open the data file \"nope.csv\"\n"},
        {"empty data path", "outfile results.txt\n",
         "-------------Reading data-------------\nCannot open the data file \"\"\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("parameters.txt", c.params);
        dir.write("data.csv", SEPARATING);
        dir.write("results.txt", "earlier results\n");
        ASSERT_EQ(::system(("mkdir '" + dir.file("sub") + "'").c_str()), 0);
        const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(run.exit_status, 1) << c.what;
        const std::string& console = run.console;
        ASSERT_GE(console.size(), c.console_tail.size()) << c.what;
        EXPECT_EQ(console.substr(console.size() - c.console_tail.size()), c.console_tail) << c.what;
        EXPECT_EQ(console.find("Computing"), std::string::npos) << c.what;
        EXPECT_EQ(dir.read("results.txt"), "earlier results\n") << c.what;
    }
}

TEST(EndToEnd, UnwritableResultsFileStopsBeforeTheScan) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write any file";
    ScratchDir dir;
    dir.write("parameters.txt", parameters("0.05"));
    dir.write("data.csv", SEPARATING);
    dir.write("results.txt", "earlier results\n");
    ASSERT_EQ(::chmod(dir.file("results.txt").c_str(), 0444), 0);
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.console, echo("2", "0.05", "data.csv", "results.txt") +
                               "Cannot write the results file \"results.txt\"\n");
    EXPECT_EQ(dir.read("results.txt"), "earlier results\n");
}

TEST(EndToEnd, FullDiskIsReportedWithAFailingStatus) {
    ScratchDir dir;
    dir.write("parameters.txt", "infile data.csv\noutfile /dev/full\n");
    dir.write("data.csv", SEPARATING);
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.console.find("Nondominated sorting...\nCannot write the results file \"/dev/full\": No space left "
                               "on device\n"),
              std::string::npos)
        << run.console;
}

// Malformed data refused by the program itself: one line naming file, line,
// field and fault after the loading banner, exit 1, no scoring, the earlier
// results file untouched.
TEST(EndToEnd, MalformedDataIsRefusedBeforeScoring) {
    struct Case {
        std::string data;
        std::string message;
    };
    const std::string bad = "Malformed data file \"data.csv\": ";
    const Case cases[] = {
        {"a,b,class\n0,1,0\n0,1\n", bad + "line 3: 2 fields, the header has 3"},
        {"a,b,class\n0,1,0\n0,1,1,1\n", bad + "line 3: 4 fields, the header has 3"},
        {"a,b,class\n0,,0\n", bad + "line 2, field 2 (locus b): \"\" is not an integer"},
        {"a,b,class\nx,1,0\n", bad + "line 2, field 1 (locus a): \"x\" is not an integer"},
        {"a,b,class\n0,4,0\n", bad + "line 2, field 2 (locus b): genotype code 4 is outside 0..3"},
        {"a,b,class\n0,-1,0\n", bad + "line 2, field 2 (locus b): genotype code -1 is outside 0..3"},
        {"a,b,class\n0,1,2\n", bad + "line 2, field 3 (class column): class label 2 is not 0 or 1"},
        {"a,b,class\n0,1,0\n\n1,1,1\n", bad + "line 3: empty line followed by further sample lines"},
        {"", bad + "line 1: no header line"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("parameters.txt", parameters("0.05"));
        dir.write("data.csv", c.data);
        dir.write("results.txt", "earlier results\n");
        const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(run.exit_status, 1) << c.message;
        EXPECT_EQ(run.console, echo("2", "0.05", "data.csv", "results.txt") +
                                   "-------------Reading data-------------\n" + c.message + "\n");
        EXPECT_EQ(dir.read("results.txt"), "earlier results\n") << c.message;
    }
}

// Accepted as sound: an unterminated last line, empty lines at the very end,
// CR LF line ends, and fields with text after the digits or blanks around
// them, which read as the number.
TEST(EndToEnd, SoundVariantsOfTheFormatReadAsTheirPlainForm) {
    const std::string variants[] = {
        "a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1",
        "a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1\n\n\n",
        "a,b,class\r\n0,0,0\r\n0,0,0\r\n1,1,1\r\n1,1,1\r\n\r\n",
        "a,b,class\n 0 ,0x,0\n0,0,+0\n1,1 ,1\n1,1,1z\n",
    };
    for (const std::string& data : variants) {
        ScratchDir dir;
        dir.write("parameters.txt", parameters("0.9"));
        dir.write("data.csv", data);
        const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(run.exit_status, 0) << data;
        EXPECT_EQ(mask_elapsed_time(run.console),
                  echo("2", "0.9", "data.csv", "results.txt") + loaded(2, 4) + SCORING + TAIL)
            << data;
        EXPECT_EQ(dir.read("results.txt"), HEAD1 + SEPARATING_ROW + HEAD2 +
                                               "a         b         4                   0.857123            \n")
            << data;
    }
}

// A failure on a scoring thread (here: threads that cannot start in a small
// address space) ends the run with one line and exit status 1, before the
// results file is touched, instead of aborting the process.
// More threads than the address space has room for: the scan goes on with
// the threads it got and gives the results of an unlimited run, or the run
// stops with one line that says what to set and leaves the earlier results.
TEST(EndToEnd, ThreadsThatCannotBeHadEndTheRunCleanly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
#endif
    ScratchDir dir;
    // 1770 pairs in blocks of one pair for 200 threads; each thread's stack
    // alone takes a megabyte of address space.
    ASSERT_EQ(run_command("'" + std::string(EPIFRONT_GENERATE_BIN) + "' --loci 60 --samples 200 --seed 3 > '" +
                          dir.file("data.csv") + "'")
                  .exit_status,
              0);
    dir.write("parameters.txt", parameters("0.05") + "threads 200\n");
    const ProgramRun unlimited = run_in(dir.path(), EPIFRONT_BIN);
    ASSERT_EQ(unlimited.exit_status, 0) << unlimited.console;
    const std::string results = dir.read("results.txt");
    for (const char* limit : {"20000", "60000", "300000"}) {
        SCOPED_TRACE(limit);
        dir.write("results.txt", "earlier results\n");
        const ProgramRun run =
            run_command("cd '" + dir.path() + "' && ulimit -v " + limit + " && '" + EPIFRONT_BIN + "' 2>/dev/null");
        if (run.exit_status == 0) {
            EXPECT_EQ(mask_elapsed_time(run.console), mask_elapsed_time(unlimited.console));
            EXPECT_EQ(dir.read("results.txt"), results);
            continue;
        }
        EXPECT_EQ(run.exit_status, 1) << run.console;
        const size_t last = run.console.rfind('\n', run.console.size() - 2);
        const std::string last_line = run.console.substr(last + 1);
        EXPECT_NE(last_line.find("set threads 1 (or a few) in parameters.txt\n"), std::string::npos) << run.console;
        EXPECT_EQ(dir.read("results.txt"), "earlier results\n");
    }
}

}  // namespace
