// A run with interaction_alpha: the results file's third table after the
// other two, which stay as they are; the pairs the tsv lists and the lists
// each is on; the same on every thread count, with covariates too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data/covariate_file.h"
#include "data/load_genotype_data.h"
#include "report/results_file.h"
#include "search/chi_square_screen.h"
#include "stats/adjusted_follow_up.h"
#include "stats/pair_follow_up.h"
#include "support/end_to_end.h"
#include "support/failure_text.h"

namespace {

void generate(const ScratchDir& dir, const std::string& args) {
    ASSERT_EQ(run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > data.csv").exit_status, 0) << args;
}

struct Listed {
    int first, second;
    double p;
};

// The third table as the pairs' own follow-up tests give it: every pair of
// the front's loci, its
// p-value from the samples called at both loci one by one (adjusted when
// `covariates` names a file), below alpha / the pairs, by p-value, ties in
// pair order. The statistic is not in the follow-up, so the row's is taken
// from `written` where the pair is found there (its absence fails).
std::string literal_third_table(const ScratchDir& dir, const std::vector<int>& loci, double alpha,
                                const std::string& covariates, const std::string& written, int& listed) {
    GenotypeData data;
    std::string error;
    EXPECT_TRUE(succeeded(load_genotype_data(dir.file("data.csv"), data), error)) << error;
    SampleCovariates read;
    std::optional<AdjustedFitContext> context;
    if (!covariates.empty()) {
        EXPECT_TRUE(succeeded(read_covariate_file(dir.file(covariates), "", data, read), error)) << error;
        context = make_adjusted_fit_context(data, read);
    }
    std::vector<Listed> all;
    for (size_t i = 0; i < loci.size(); ++i)
        for (size_t j = i + 1; j < loci.size(); ++j) {
            const PairFollowUp facts = pair_follow_up(data, loci[i], loci[j], AicMissing::keep);
            const double p = context ? adjusted_follow_up(*context, loci[i], loci[j], FirthUse::fallback).p_interaction
                                     : facts.p_interaction;
            all.push_back(Listed{loci[i], loci[j], p});
        }
    const double threshold = alpha / static_cast<double>(all.size());
    std::vector<Listed> passed;
    for (const Listed& pair : all)
        if (pair.p < threshold) passed.push_back(pair);
    std::stable_sort(passed.begin(), passed.end(), [](const Listed& a, const Listed& b) { return a.p < b.p; });
    listed = static_cast<int>(passed.size());
    std::string table = "\nThe interaction results:\nLoci 1    Loci 2    LRT statistic       Pvalue              \n";
    for (const Listed& pair : passed) {
        const std::string names = format_row(data.locus_names[pair.first], data.locus_names[pair.second], 0, 0);
        const size_t at = written.find(names.substr(0, 20));
        EXPECT_NE(at, std::string::npos) << names;
        const std::string statistic = at == std::string::npos ? "" : written.substr(at + 20, 20);
        std::ostringstream p;
        p << pair.p;
        std::string row = names.substr(0, 20) + statistic + p.str();
        row.resize(std::max<size_t>(row.size(), 60), ' ');
        table += row + "\n";
    }
    return table;
}

// The front's loci, from the names of the first table's rows.
std::vector<int> front_loci(const std::string& results, const std::vector<std::string>& names) {
    std::vector<int> loci;
    std::istringstream text(results.substr(0, results.find("\n\n")));
    std::string line;
    std::getline(text, line);
    std::getline(text, line);
    while (std::getline(text, line)) {
        std::istringstream row(line);
        std::string a, b;
        row >> a >> b;
        for (const std::string& name : {a, b})
            loci.push_back(static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()));
    }
    std::sort(loci.begin(), loci.end());
    loci.erase(std::unique(loci.begin(), loci.end()), loci.end());
    return loci;
}

std::vector<std::string> names_of(const ScratchDir& dir) {
    GenotypeData data;
    std::string error;
    EXPECT_TRUE(succeeded(load_genotype_data(dir.file("data.csv"), data), error)) << error;
    return data.locus_names;
}

// The lists column of every tsv row, by its two names.
std::vector<std::string> lists_of(const std::string& tsv) {
    std::vector<std::string> lists;
    std::istringstream text(tsv);
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line.substr(line.rfind('\t') + 1), "lists");
    while (std::getline(text, line)) {
        const std::string tail = line.substr(line.rfind('\t') + 1);
        lists.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)) + " " + tail);
    }
    return lists;
}

TEST(InteractionScreenRun, TheThirdTableIsThatOfThePairsOwnTestsAndTheTsvListsItsPairs) {
    ScratchDir dir;
    generate(dir, "--loci 26 --samples 333 --seed 12 --missing 0.04 --constant 3 --rare 8,9 --duplicate 10:11,12:20 "
                  "--planted 1,25");
    const std::string base = "alpha 1e6\ninfile data.csv\noutfile results.txt\ntsv results.tsv\n";
    const RunOutcome plain = run_case(RunCase("without").file("parameters.txt", base), dir);
    const std::string plain_tsv = dir.read("results.tsv");
    const std::vector<std::string> names = names_of(dir);
    const std::vector<int> loci = front_loci(plain.results, names);
    ASSERT_GE(loci.size(), 4u);
    int listed_somewhere = 0;
    for (const char* alpha : {"1e9", "0.05"}) {
        SCOPED_TRACE(alpha);
        std::string first_results;
        for (const char* threads : {"1", "0"}) {
            const RunOutcome run =
                run_case(RunCase(std::string("threads ") + threads)
                             .file("parameters.txt", base + "interaction_alpha " + alpha + "\nthreads " + threads + "\n")
                             .console_has("Post processing...\nInteraction screen...\n")
                             .errors_has("Passed the interaction screen: "),
                         dir);
            // The other two tables as they were.
            ASSERT_EQ(run.results.compare(0, plain.results.size(), plain.results), 0) << run.results;
            const std::string third = run.results.substr(plain.results.size());
            int listed = 0;
            EXPECT_EQ(third, literal_third_table(dir, loci, std::strtod(alpha, nullptr), "", third, listed));
            listed_somewhere += listed;
            if (first_results.empty()) first_results = run.results;
            EXPECT_EQ(run.results, first_results);

            // Every row of the tsv without the screen, with its lists; and
            // a row for each pair of the third table.
            const std::string tsv = dir.read("results.tsv");
            const std::vector<std::string> lists = lists_of(tsv);
            int interaction_rows = 0;
            for (const std::string& row : lists) {
                EXPECT_TRUE(row.find(" front") != std::string::npos || row.find("screen") != std::string::npos ||
                            row.find("interaction") != std::string::npos)
                    << row;
                interaction_rows += row.find("interaction") != std::string::npos;
            }
            EXPECT_EQ(interaction_rows, listed);
            EXPECT_GE(lists.size(), static_cast<size_t>(std::count(plain_tsv.begin(), plain_tsv.end(), '\n') - 1));
        }
    }
    EXPECT_GT(listed_somewhere, 0);
}

// With covariates the tests are the adjusted fits'.
TEST(InteractionScreenRun, WithCovariatesTheTestsAreTheAdjustedFits) {
    ScratchDir dir;
    generate(dir, "--loci 12 --samples 200 --seed 8 --planted 2,7 --missing 0.02");
    std::ostringstream covariates;
    covariates << "dose site\n";
    for (int s = 0; s < 200; ++s)
        covariates << (s == 4 ? std::string("NA") : std::to_string(s % 2 + (s % 7) * 0.1)) << ' '
                   << (s % 3 == 0 ? "west" : "east") << '\n';
    dir.write("covariates.txt", covariates.str());
    const std::string base = "alpha 1e6\ninfile data.csv\noutfile results.txt\ncovariates covariates.txt\n";
    const RunOutcome plain = run_case(RunCase("without").file("parameters.txt", base + "report r.html\n"), dir);
    EXPECT_EQ(dir.read("r.html").find("interaction-table"), std::string::npos);
    const std::vector<int> loci = front_loci(plain.results, names_of(dir));
    const RunOutcome run = run_case(RunCase("with")
                                        .file("parameters.txt", base + "interaction_alpha 1e9\nthreads 3\nreport r.html\n")
                                        .file_has("r.html", "<table class=\"results\" id=\"interaction-table\">"),
                                    dir);
    ASSERT_EQ(run.results.compare(0, plain.results.size(), plain.results), 0) << run.results;
    const std::string third = run.results.substr(plain.results.size());
    int listed = 0;
    EXPECT_EQ(third, literal_third_table(dir, loci, 1e9, "covariates.txt", third, listed));
    EXPECT_GT(listed, 0);
}

}  // namespace
