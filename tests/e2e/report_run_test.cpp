// The `report` setting through the real program: it changes nothing else,
// it is refused where it would lose or destroy a file, and it is written only
// by a run that succeeds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/report_data.h"
#include "support/run_program.h"

namespace {

std::string parameters(const std::string& alpha, const std::string& extra = "") {
    return "dim_epi = 2\nalpha = " + alpha + "\ninfile data.csv\noutfile results.txt\n" + extra;
}

struct DataCase {
    const char* what;
    std::string data;
    const char* alpha;
};

std::string example_data() { return read_file(std::string(EPIFRONT_SOURCE_DIR) + "/examples/example.csv"); }

TEST(ReportRun, ConsoleAndResultsAreTheSameWithAndWithoutTheReport) {
    const DataCase cases[] = {
        {"example", example_data(), "0.05"},
        {"one locus", "a,class\n1,0\n2,1\n", "0.05"},
        {"NaN on the front, names with <, & and \"", NAN_FRONT_DATA, "4.2"},
        {"hundreds of front loci", many_front_loci_data(200), "0.05"},
    };
    for (const DataCase& c : cases) {
        ScratchDir plain, reported;
        plain.write("data.csv", c.data);
        reported.write("data.csv", c.data);
        plain.write("parameters.txt", parameters(c.alpha));
        // The key may come anywhere in the file.
        reported.write("parameters.txt", "report report.html\n" + parameters(c.alpha));
        const ProgramRun without = run_in(plain.path(), EPIFRONT_BIN);
        const ProgramRun with = run_in(reported.path(), EPIFRONT_BIN);
        EXPECT_EQ(without.exit_status, 0) << c.what << "\n" << without.console;
        EXPECT_EQ(with.exit_status, 0) << c.what << "\n" << with.console;
        EXPECT_EQ(mask_elapsed_time(with.console), mask_elapsed_time(without.console)) << c.what;
        // Standard error, for a person, names the report after the results
        // in the closing summary.
        std::string expected_errors = without.errors;
        const std::string results_line = "Results: results.txt\n";
        const size_t at = expected_errors.find(results_line);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << without.errors;
        expected_errors.insert(at + results_line.size(), "Report: report.html\n");
        EXPECT_EQ(with.errors, expected_errors) << c.what;
        EXPECT_EQ(reported.read("results.txt"), plain.read("results.txt")) << c.what;
        EXPECT_FALSE(plain.exists("report.html")) << c.what;
        ASSERT_TRUE(reported.exists("report.html")) << c.what;
        EXPECT_EQ(reported.read("report.html").rfind("<!DOCTYPE html>", 0), 0u) << c.what;
    }
}

// The share of logistic fits that pruning left out, over every pair of the
// scan, is on the page of a run that scanned them all itself.
TEST(ReportRun, ThePageShowsTheShareOfFitsLeftOut) {
    ScratchDir dir;
    dir.write("data.csv", example_data());
    dir.write("parameters.txt", parameters("0.05", "report report.html\n"));
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_BIN).exit_status, 0);
    const std::string page = dir.read("report.html");
    const std::string key = "Fits skipped by pruning</th><td>";
    const size_t at = page.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(page.substr(at, 120).find(" of 4,950 logistic fits)"), std::string::npos) << page.substr(at, 120);
    // Settings that no line set are named as such, not left blank.
    EXPECT_NE(page.find("<code>tsv</code> not set (default: none)<br>"), std::string::npos);
    EXPECT_NE(page.find("<code>report</code> report.html<br>"), std::string::npos);
    EXPECT_EQ(page.find("</code> <br>"), std::string::npos);
}

// Checked before loading, like the results path: nothing is created and an
// earlier results file and report keep their content.
TEST(ReportRun, PathsThatWouldLoseOrDestroyAFileAreRefusedBeforeLoading) {
    struct Case {
        const char* what;
        std::string report_line;
        std::string message;
    };
    const Case cases[] = {
        {"folder missing", "report no/such/dir/r.html\n", "Cannot write the report file \"no/such/dir/r.html\"\n"},
        {"a folder", "report sub\n", "Cannot write the report file \"sub\"\n"},
        {"the results file", "report results.txt\n",
         "The report file \"results.txt\" is the results file \"results.txt\"\n"},
        {"the results file by another name", "report ./results.txt\n",
         "The report file \"./results.txt\" is the results file \"results.txt\"\n"},
        {"the data file", "report data.csv\n", "The report file \"data.csv\" is the data file \"data.csv\"\n"},
        {"the table for programs", "tsv r.tsv\nreport r.tsv\n",
         "The report file \"r.tsv\" is the tsv file \"r.tsv\"\n"},
        {"the checkpoint", "checkpoint scan.ckpt\nreport scan.ckpt\n",
         "The report file \"scan.ckpt\" is the checkpoint \"scan.ckpt\"\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("data.csv", NAN_FRONT_DATA);
        dir.write("results.txt", "earlier results\n");
        ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
        dir.write("parameters.txt", parameters("4.2", c.report_line));
        const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(run.exit_status, 1) << c.what;
        const std::string tail = run.console.substr(run.console.find("Output file path: results.txt\n") + 30);
        EXPECT_EQ(tail, c.message) << c.what;
        EXPECT_EQ(dir.read("results.txt"), "earlier results\n") << c.what;
        EXPECT_EQ(dir.read("data.csv"), NAN_FRONT_DATA) << c.what;
    }
}

TEST(ReportRun, OnlyARunThatSucceedsWritesTheReport) {
    struct Case {
        const char* what;
        std::string parameters;
        int exit_status;
    };
    const Case cases[] = {
        {"refused order", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\nreport report.html\n", 0},
        {"malformed data", parameters("0.05", "report report.html\n") + "infile bad.csv\n", 1},
        {"results that cannot be written", "alpha 0.05\ninfile data.csv\noutfile /dev/full\nreport report.html\n", 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("data.csv", NAN_FRONT_DATA);
        dir.write("bad.csv", "a,b,class\n0,1,0\n0,7,1\n");
        dir.write("report.html", "earlier report\n");
        dir.write("parameters.txt", c.parameters);
        const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
        EXPECT_EQ(run.exit_status, c.exit_status) << c.what << "\n" << run.console;
        EXPECT_EQ(dir.read("report.html"), "earlier report\n") << c.what;
    }
}

// The results are complete, but the report that was asked for is not: the
// run says so, in place of its closing lines, and fails.
TEST(ReportRun, AReportThatCannotBeWrittenFailsTheRun) {
    ScratchDir dir;
    dir.write("data.csv", NAN_FRONT_DATA);
    dir.write("parameters.txt", parameters("4.2", "report /dev/full\n"));
    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 1);
    const std::string last =
        "Post processing...\nCannot write the report file \"/dev/full\": No space left on device\n";
    ASSERT_GE(run.console.size(), last.size());
    EXPECT_EQ(run.console.substr(run.console.size() - last.size()), last) << run.console;
    EXPECT_NE(dir.read("results.txt").find("The final results:"), std::string::npos);
}

}  // namespace
