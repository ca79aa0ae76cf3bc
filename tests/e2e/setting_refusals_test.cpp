// Settings that the run refuses or notes, through the program: filter values
// refused before anything is loaded (an earlier results file untouched), the
// reason of every early end on standard error too, and a filter that leaves
// no pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

// Minor-allele frequencies 3/12 (a), 1/12 (b) and 6/12 (c).
const std::string DATA = "a,b,c,class\n0,0,2,1\n0,1,0,0\n0,0,1,1\n0,0,0,0\n1,0,1,1\n2,0,2,0\n";
const std::string EARLIER = "an earlier results file\n";

TEST(SettingRefusals, AFilterValueIsRefusedBeforeLoading) {
    struct Case {
        std::string line, last_line;
    };
    const Case cases[] = {
        {"maf 0.6",
         "The maf value 0.6 on line 4 of parameters.txt is outside 0 to 0.5: a minor-allele frequency is at most 0.5"},
        {"geno 1.5",
         "The geno value 1.5 on line 4 of parameters.txt is outside 0 to 1: a share of missing calls is at most 1"},
        {"geno nan", "The geno value \"nan\" on line 4 of parameters.txt is not a plain decimal number: write one "
                     "such as geno 0.1"},
        {"maf 0,05", "The maf value \"0,05\" on line 4 of parameters.txt is not a plain decimal number: write one "
                     "such as maf 0.05"},
        {"threads -1", "The threads value -1 on line 4 of parameters.txt is negative: write threads 0 for every "
                       "hardware thread, or a number of threads"},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases)
        // The data file does not exist: the refusal comes before loading.
        table.push_back(RunCase(c.line)
                            .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\n" + c.line +
                                                        "\n")
                            .file("results.txt", EARLIER)
                            .exits(1)
                            .console_ends("\n" + c.last_line + "\n")
                            .errors_is(c.last_line + "\n")
                            .leaves("results.txt", EARLIER));
    run_cases(table);
}

TEST(SettingRefusals, TheReasonOfAnEarlyEndShowsOnceWhereBothStreamsAreOneFile) {
    const std::string line = "Cannot open the data file \"missing.csv\"";
    run_cases({
        RunCase("standard output to a file")
            .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\n")
            .exits(1)
            .console_ends("\n" + line + "\n")
            .errors_is(line + "\n"),
        RunCase("both streams to one file")
            .file("parameters.txt", "alpha 0.05\ninfile missing.csv\noutfile results.txt\n")
            .merging_errors_into_console()
            .exits(1)
            .console_ends("\n" + line + "\n")
            .checked_also([line](const RunOutcome& run, const ScratchDir&) {
                EXPECT_EQ(run.console.find(line), run.console.rfind(line)) << run.console;
            }),
        // The refusal of another order ends with exit status 0, its line
        // after an empty one.
        RunCase("dim_epi 3")
            .file("parameters.txt", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\n")
            .file("data.csv", DATA)
            .exits(0)
            .errors_is("Sorry...this version is only for 2-loci epistasis\n"),
    });
}

TEST(SettingRefusals, NotesOnLinesThatSetNothingAndOnFiltersThatLeaveNoPair) {
    run_cases({
        RunCase("misspelt and indented keys")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\nmaff 0.05\n  geno 0.1\n")
            .file("data.csv", DATA)
            .same_as_oracle()
            .notes({"Note: line 4 of parameters.txt, \"maff 0.05\", sets nothing: did you mean maf? The keys are "
                    "dim_epi, alpha, infile, outfile, threads, tsv, aic_missing, progress, checkpoint, phenotypes, "
                    "maf, geno, report, aic_nan, log, firth and pheno_coding",
                    "Note: line 5 of parameters.txt, \"  geno 0.1\", sets nothing: a key must start its line; write "
                    "\"geno 0.1\""}),
        RunCase("maf 0.5 keeps one locus")
            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\nmaf 0.5\n")
            .file("data.csv", DATA)
            .errors_has("Note: the filters (maf 0.5) keep 1 of the 3 loci, so there is no pair to scan and both "
                        "tables stay empty\n"),
    });
}

}  // namespace
