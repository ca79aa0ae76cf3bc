// A run with covariates: the console line that names them and their
// reference levels, the adjusted columns at the end of the tsv, the report's
// adjusted columns; and the refusals that end such a run in one line.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "support/end_to_end.h"

namespace {

// 3 loci of 120 samples, the class following the first locus and a
// covariate; generated with a fixed seed.
std::string data_csv() {
    std::mt19937 random(30);
    std::ostringstream text;
    text << "a,b,c,class\n";
    for (int s = 0; s < 120; ++s) {
        const int a = static_cast<int>(random() % 3), b = static_cast<int>(random() % 3), c = static_cast<int>(random() % 3);
        const int y = (a + (s % 2) + static_cast<int>(random() % 3)) >= 3 ? 1 : 0;
        text << a << ',' << b << ',' << c << ',' << y << '\n';
    }
    return text.str();
}

// One row per sample, in the data file's order: a number and a category,
// the fifth sample missing its number.
std::string covariates_text() {
    std::ostringstream text;
    text << "dose site\n";
    for (int s = 0; s < 120; ++s) text << (s == 4 ? std::string("NA") : std::to_string(s % 2 + (s % 7) * 0.1)) << ' ' << (s % 3 == 0 ? "west" : "east") << '\n';
    return text.str();
}

const std::string ADJUSTED_HEAD =
    "\tp_interaction\tfit\tn_adj\tor_interaction_adj\tse_interaction_adj\tp_interaction_adj\tp_joint_adj\tfit_adj\n";

TEST(Covariates, AdjustedColumnsFollowInTheTsvAndTheReport) {
    run_cases({RunCase("a CSV table with its covariates")
                   .file("data.csv", data_csv())
                   .file("covariates.txt", covariates_text())
                   .file("parameters.txt",
                         "alpha 0.9\ninfile data.csv\noutfile results.txt\ntsv t.tsv\nreport r.html\n"
                         "covariates covariates.txt\n")
                   .console_has("Covariates: dose, site (categorical, levels east (reference), west); 119 samples "
                                "with every covariate, 1 left out (0 without a row, 1 with a missing value)\n")
                   .file_has("t.tsv", ADJUSTED_HEAD)
                   .file_has("t.tsv", "\t119\t")
                   .file_has("r.html", "p (joint, adjusted)")
                   .file_has("r.html", "east (reference)")});
}

TEST(Covariates, RefusalsEndTheRunInOneLine) {
    struct Case {
        const char* what;
        std::string covariates;
        std::string settings;
        std::string last_line;
    };
    const Case cases[] = {
        {"a row short", "dose\n1\n2\n", "covariates covariates.txt\n",
         "The covariate file \"covariates.txt\" has 2 rows, but the data file has 120 samples (a CSV data file's "
         "covariates are one row per sample, in its order)"},
        {"names without a file", "", "covariate_names dose\n",
         "covariate_names dose in parameters.txt names columns of no file: give the covariate file with covariates "
         "FILE"},
        {"no such file", "", "covariates none.txt\n", "Cannot open the covariate file \"none.txt\""},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases)
        table.push_back(RunCase(c.what)
                            .file("data.csv", data_csv())
                            .file("covariates.txt", c.covariates)
                            .file("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile results.txt\n" + c.settings)
                            .fails()
                            .console_ends(c.last_line + "\n"));
    run_cases(table);
}

}  // namespace
