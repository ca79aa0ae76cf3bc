// The firth setting end to end: it changes the follow-up test of the pairs
// in the table for programs and nothing else (the console, the results file
// and the exit status are those of a run without it), its absence is
// `fallback`, and an unknown value is refused before loading.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

// tests/data/fixtures/ge03d2/cut (r-cran-genabel.data): its front holds
// pairs that are separated on the samples called at both loci.
std::string settings(const std::string& extra) {
    return "alpha 0.05\ninfile " + std::string(EPIFRONT_SOURCE_DIR) +
           "/tests/data/fixtures/ge03d2/cut.bed\noutfile results.txt\ntsv table.tsv\n" + extra;
}

std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream text(line);
    for (std::string field; std::getline(text, field, '\t');) fields.push_back(field);
    return fields;
}

struct FirthRun {
    RunOutcome outcome;
    std::string table;
    std::map<std::string, std::vector<std::string>> rows;  // "locus1 locus2" -> fields
};

FirthRun run_with(const std::string& extra) {
    ScratchDir dir;
    FirthRun run;
    run.outcome = run_case(RunCase("firth: " + extra).file("parameters.txt", settings(extra)), dir);
    run.table = dir.read("table.tsv");
    std::stringstream lines(run.table);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(tab_fields(line)[18], "fit");
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = tab_fields(line);
        run.rows[f[0] + " " + f[1]] = f;
    }
    return run;
}

std::string without_time(const std::string& console) {
    std::string kept;
    std::stringstream lines(console);
    for (std::string line; std::getline(lines, line);)
        if (line.find("The total time") == std::string::npos) kept += line + "\n";
    return kept;
}

TEST(FirthRun, ChangesTheFollowUpTestAndNothingElse) {
    const FirthRun absent = run_with("");
    const FirthRun fallback = run_with("firth fallback\n");
    const FirthRun no = run_with("firth no\n");
    const FirthRun always = run_with("firth always\n");
    EXPECT_EQ(fallback.table, absent.table);
    int firth_rows = 0;
    for (const FirthRun* run : {&fallback, &no, &always}) {
        EXPECT_EQ(run->outcome.exit_status, absent.outcome.exit_status);
        EXPECT_EQ(without_time(run->outcome.console), without_time(absent.outcome.console));
        EXPECT_EQ(run->outcome.results, absent.outcome.results);
        ASSERT_EQ(run->rows.size(), absent.rows.size());
    }
    for (const auto& [pair, f] : fallback.rows) {
        SCOPED_TRACE(pair);
        const std::vector<std::string>& plain = no.rows.at(pair);
        const std::vector<std::string>& penalized = always.rows.at(pair);
        // The scan's columns and each locus's own test are the same in all.
        for (int k = 0; k < 17; ++k) {
            EXPECT_EQ(plain[k], f[k]) << k;
            EXPECT_EQ(penalized[k], f[k]) << k;
        }
        EXPECT_NE(plain[18], "firth");
        if (f[18] == "firth") {
            // Firth's fit stands in where the plain one has none, and is
            // always's value there.
            ++firth_rows;
            EXPECT_EQ(plain[17], "NA");
            EXPECT_NE(f[17], "NA");
            EXPECT_EQ(penalized[17], f[17]);
        } else {
            EXPECT_EQ(plain, f);
        }
        // always: Firth's fit wherever a test is defined at all.
        EXPECT_EQ(penalized[18] == "firth", penalized[17] != "NA");
        EXPECT_EQ(penalized[17] == "NA", f[17] == "NA");
    }
    EXPECT_GT(firth_rows, 0);
}

TEST(FirthRun, AnUnknownValueIsRefusedBeforeLoading) {
    run_case(RunCase("firth maybe")
                 .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\nfirth maybe\n")
                 .exits(1)
                 .console_ends("Unknown firth value \"maybe\" in parameters.txt: write firth fallback, firth always "
                               "or firth no\n")
                 .leaves_no("results.txt"));
}

}  // namespace
