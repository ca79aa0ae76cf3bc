// The `report` setting through the real program: it changes nothing else,
// it is refused where it would lose or destroy a file, and it is written only
// by a run that succeeds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/parameter_file.h"
#include "support/report_data.h"
#include "support/vcf_writer.h"

namespace {

struct DataCase {
    const char* what;
    std::string data;  // data.csv; empty: the mapped example as a PLINK fileset study.*
    const char* alpha;
};

std::string example_data() { return read_file(std::string(EPIFRONT_SOURCE_DIR) + "/examples/example.csv"); }

// The case's data in the folder, and the parameters that read it.
RunCase with_data(RunCase run, const DataCase& c, const std::string& extra) {
    if (!c.data.empty()) return run.file("data.csv", c.data).file("parameters.txt", extra + parameter_file(c.alpha));
    std::string text = extra + parameter_file(c.alpha);
    text.replace(text.find("infile data.csv"), 15, "infile study.bed");
    return run.prepared([](const ScratchDir& dir) { write_mapped_example(dir.path(), "study"); })
        .file("parameters.txt", text);
}

TEST(ReportRun, ConsoleAndResultsAreTheSameWithAndWithoutTheReport) {
    const DataCase cases[] = {
        {"example", example_data(), "0.05"},
        {"one locus", "a,class\n1,0\n2,1\n", "0.05"},
        {"NaN on the front, names with <, & and \"", NAN_FRONT_DATA, "4.2"},
        {"hundreds of front loci", many_front_loci_data(200), "0.05"},
        {"a PLINK fileset with chromosomes", "", "0.05"},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir plain;
        const RunOutcome without =
            run_case(with_data(RunCase("without the report"), c, "tsv table.tsv\n").leaves_no("report.html"), plain);
        const std::string table = plain.read("table.tsv");
        // Standard error, for a person, names the report after the results
        // and the table in the closing summary.
        std::string expected_errors = without.errors;
        const std::string table_line = "Table for programs: table.tsv\n";
        const size_t at = expected_errors.find(table_line);
        ASSERT_NE(at, std::string::npos) << without.errors;
        expected_errors.insert(at + table_line.size(), "Report: report.html\n");
        // The key may come anywhere in the file.
        run_case(with_data(RunCase("with the report"), c, "report report.html\ntsv table.tsv\n")
                     .console_is(masked_console(without.console))
                     .errors_is(expected_errors)
                     .leaves("results.txt", without.results)
                     .leaves("table.tsv", table)
                     .file_starts("report.html", "<!DOCTYPE html>"));
    }
}

// The genome view when the data file names chromosomes and positions, one
// sentence when it does not.
TEST(ReportRun, TheGenomeViewComesWithAMap) {
    run_case(with_data(RunCase("a PLINK fileset"), DataCase{"", "", "0.05"}, "report report.html\n")
                 .file_has("report.html", "<svg class=\"genome-view\"")
                 .file_has("report.html", "text-anchor=\"middle\">X</text>")
                 .file_has("report.html", "chromosome, position (widths by base pairs)</text>")
                 .file_has("report.html", "Each screened pair (21, every pair of the front's 7 loci)")
                 // rs18 x rs64 (the 18th and 64th locus), which passes the
                 // screen, named with the places write_mapped_example gives them.
                 .file_has("report.html", "<title>rs18 \u00d7 rs64 (1:" + std::to_string(1000000 + 150000 * 17 + 977 * 17) +
                                              " \u00d7 4:" + std::to_string(1000000 + 150000 * 3 + 977 * 63) +
                                              "): p = 6.57308e-12, passes the screen</title>"));
    // A VCF's map: the rows of NAN_FRONT_DATA as variants 1:100 to 1:400.
    GenotypeTable table;
    table.names = {"v1", "v2", "v3", "v4"};
    table.codes = {{2, 2, 2, 2}, {0, 2, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 0}, {0, 1, 1, 2}, {0, 2, 2, 2}};
    table.classes = {1, 0, 1, 1, 0, 1};
    run_case(RunCase("a VCF")
                 .file("data.vcf", vcf_text(table))
                 .file("pheno.txt", phenotype_text(table.classes))
                 .file("parameters.txt", "alpha 4.2\ninfile data.vcf\nphenotypes pheno.txt\noutfile results.txt\n"
                                         "report report.html\n")
                 .file_has("report.html", "<svg class=\"genome-view\"")
                 .file_has("report.html", "<title>v2 \u00d7 v4 (1:200 \u00d7 1:400): p = "));
    run_case(RunCase("a CSV table")
                 .file("data.csv", example_data())
                 .file("parameters.txt", parameter_file("0.05", "data.csv", "report report.html\n"))
                 .file_has("report.html", "no chromosomes and positions (a CSV table has none), so there is no "
                                          "genome view")
                 .checked_also([](const RunOutcome&, const ScratchDir& dir) {
                     EXPECT_EQ(dir.read("report.html").find("<svg class=\"genome-view\""), std::string::npos);
                 }));
}

std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t end; (end = line.find('\t', at)) != std::string::npos; at = end + 1)
        fields.push_back(line.substr(at, end - at));
    fields.push_back(line.substr(at));
    return fields;
}

// A number of the table for programs (17 digits) as the page writes it.
std::string as_results_file_writes(const std::string& field) {
    if (field == "NA") return "NA";
    std::ostringstream text;
    text << std::stod(field);
    return text.str();
}

std::string as_share(const std::string& field) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", std::stod(field));
    return text;
}

// The front table of the page holds, for each pair it lists, the facts
// that the table for programs gives the same pair.
TEST(ReportRun, TheFrontTableShowsThePairFactsOfTheTableForPrograms) {
    const DataCase cases[] = {
        {"the mapped example", "", "0.05"},
        {"NaN on the front, names with <, & and \"", NAN_FRONT_DATA, "4.2"},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        run_case(with_data(RunCase(c.what), c, "report report.html\ntsv table.tsv\n"), dir);
        std::map<std::pair<std::string, std::string>, std::vector<std::string>> facts_of;
        std::istringstream lines(dir.read("table.tsv"));
        std::string line;
        std::getline(lines, line);
        const std::vector<std::string> header = tab_fields(line);
        ASSERT_EQ(header[8], "n_called");
        while (std::getline(lines, line)) {
            const std::vector<std::string> f = tab_fields(line);
            if (f[4] != "1") continue;  // on the front
            facts_of[{f[0], f[1]}] = f;
        }
        const std::string page = dir.read("report.html");
        const std::regex row("<tr[^>]*><td class=\"num\">[0-9]+</td><td>([^<]*)</td><td>([^<]*)</td>"
                             "(?:<td[^>]*>[^<]*</td>){3}<td class=\"num\">([^<]*)</td><td class=\"num\">([^<]*)</td>"
                             "<td class=\"num\">([^<]*)</td><td class=\"num\">([^<]*)</td><td class=\"num\">([^<]*)"
                             "</td><td class=\"num\">([^<]*)</td><td class=\"fit\">([^<]*)</td></tr>");
        size_t rows = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it, ++rows) {
            auto unescape = [](std::string t) {
                for (const auto& r : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                      {"&#39;", "'"}, {"&amp;", "&"}})
                    for (size_t at; (at = t.find(r.first)) != std::string::npos;) t.replace(at, r.first.size(), r.second);
                return t;
            };
            std::string first = unescape((*it)[1]), second = unescape((*it)[2]);
            // The table for programs quotes a name with a double quote.
            auto tsv_name = [](const std::string& n) {
                if (n.find('"') == std::string::npos) return n;
                std::string q = "\"";
                for (const char ch : n) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                return q + "\"";
            };
            const auto found = facts_of.find({tsv_name(first), tsv_name(second)});
            ASSERT_NE(found, facts_of.end()) << first << " " << second;
            const std::vector<std::string>& f = found->second;
            std::string called = (*it)[3];
            called.erase(std::remove(called.begin(), called.end(), ','), called.end());
            EXPECT_EQ(called, f[8]);
            EXPECT_EQ((*it)[4].str(), as_share(f[9]));
            EXPECT_EQ((*it)[5].str(), as_share(f[10]));
            EXPECT_EQ((*it)[6].str(), as_results_file_writes(f[15]));
            EXPECT_EQ((*it)[7].str(), as_results_file_writes(f[16]));
            EXPECT_EQ((*it)[8].str(), as_results_file_writes(f[17]));
            EXPECT_EQ((*it)[9].str(), f[18] == "pass_limit" ? "passes ran out" : f[18]);
            // The genome view places the pair where the map puts its loci
            // and colours it by its screen p-value.
            if (f[11] != "NA") {
                EXPECT_NE(page.find("<title>" + (*it)[1].str() + " \u00d7 " + (*it)[2].str() + " (" + f[11] + ":" +
                                    f[12] + " \u00d7 " + f[13] + ":" + f[14] + "): p = " +
                                    as_results_file_writes(f[6]) + ", on the front</title>"),
                          std::string::npos)
                    << first << " " << second;
            }
        }
        EXPECT_EQ(rows, facts_of.size());
    }
}

// The share of logistic fits that the bound left out, over every pair of the
// scan, is on the page of a run that scanned them all itself.
TEST(ReportRun, ThePageShowsTheShareOfFitsLeftOut) {
    run_case(RunCase("the example")
                 .file("data.csv", example_data())
                 .file("parameters.txt", parameter_file("0.05", "data.csv", "report report.html\n"))
                 .checked_also([](const RunOutcome&, const ScratchDir& dir) {
                     const std::string page = dir.read("report.html");
                     const std::string key = "Fits skipped by the bound</th><td>";
                     const size_t at = page.find(key);
                     ASSERT_NE(at, std::string::npos);
                     EXPECT_NE(page.substr(at, 120).find(" of 4,950 logistic fits)"), std::string::npos)
                         << page.substr(at, 120);
                 }));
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
    std::vector<RunCase> table;
    for (const Case& c : cases) {
        table.push_back(RunCase(c.what)
                            .file("data.csv", NAN_FRONT_DATA)
                            .file("results.txt", EARLIER)
                            .prepared([](const ScratchDir& d) { ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0); })
                            .file("parameters.txt", parameter_file("4.2", "data.csv", c.report_line))
                            .exits(1)
                            .console_is(settings_echo("2", "4.2", "data.csv", "results.txt") + c.message)
                            .leaves("results.txt", EARLIER)
                            .leaves("data.csv", NAN_FRONT_DATA));
    }
    run_cases(table);
}

TEST(ReportRun, OnlyARunThatSucceedsWritesTheReport) {
    struct Case {
        const char* what;
        std::string parameters;
        int exit_status;
    };
    const Case cases[] = {
        {"refused order", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\nreport report.html\n", 0},
        {"malformed data", parameter_file("0.05", "data.csv", "report report.html\n") + "infile bad.csv\n", 1},
        {"results that cannot be written", "alpha 0.05\ninfile data.csv\noutfile /dev/full\nreport report.html\n", 1},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases) {
        table.push_back(RunCase(c.what)
                            .file("data.csv", NAN_FRONT_DATA)
                            .file("bad.csv", "a,b,class\n0,1,0\n0,7,1\n")
                            .file("report.html", "earlier report\n")
                            .file("parameters.txt", c.parameters)
                            .exits(c.exit_status)
                            .leaves("report.html", "earlier report\n"));
    }
    run_cases(table);
}

// The results are complete, but the report that was asked for is not: the
// run says so, in place of its closing lines, and fails.
TEST(ReportRun, AReportThatCannotBeWrittenFailsTheRun) {
    run_case(RunCase("the report on a full disk")
                 .file("data.csv", NAN_FRONT_DATA)
                 .file("parameters.txt", parameter_file("4.2", "data.csv", "report /dev/full\n"))
                 .file("results.txt", EARLIER)
                 .exits(1)
                 .console_ends("Post processing...\nCannot write the report file \"/dev/full\": No space left on device; "
                               "no output was replaced\n")
                 .leaves("results.txt", EARLIER));
}

}  // namespace
