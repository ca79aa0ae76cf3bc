// What the settings of a pair space refuse, each with one line that names
// the file and the line where there is one, and what they only note: names
// of a list that are no locus are skipped, as PLINK skips them, and counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

// Four loci a, b, c, d of a CSV table, which has no map.
const std::string DATA = "a,b,c,d,class\n0,1,2,0,0\n1,1,0,2,1\n2,0,1,1,0\n0,2,2,1,1\n1,0,0,0,1\n";
const std::string PARAMS = "dim_epi 2\nalpha 0.05\ninfile data.csv\noutfile results.txt\n";

struct Refusal {
    const char* what;
    std::string lines;  // beyond PARAMS
    std::vector<std::pair<std::string, std::string>> files;
    std::string last_line;
};

TEST(PairSpaceRefusals, EachEndsTheRunWithOneLine) {
    const Refusal cases[] = {
        {"a list line of two words", "set_a a.txt\n", {{"a.txt", "a\nb c\n"}},
         "Line 2 of the set_a file \"a.txt\" holds more than one word: write one locus name a line"},
        {"a list that cannot be read", "extract nowhere.txt\n", {},
         "Cannot read the extract file \"nowhere.txt\": No such file or directory"},
        {"a set of one locus", "set_a a.txt\n", {{"a.txt", "c\nzz\n"}},
         "No pair is left to score: set_a 1 locus, the pairs within it"},
        {"sets that meet in one locus alone", "set_a a.txt\nset_b b.txt\n", {{"a.txt", "b\n"}, {"b.txt", "b\n"}},
         "No pair is left to score: set_a 1 locus x set_b 1 locus, 1 in both"},
        {"extract keeping one locus", "extract keep.txt\n", {{"keep.txt", "d\n"}},
         "No pair is left to score: extract, exclude and chr keep 1 locus"},
        {"exclude of every locus", "exclude drop.txt\n", {{"drop.txt", "a\nb\nc\nd\n"}},
         "No pair is left to score: extract, exclude and chr keep 0 loci"},
        {"gap with a CSV table", "gap 100\n", {},
         "gap needs the chromosomes and positions of a PLINK fileset or a VCF; the data file \"data.csv\" has none"},
        {"chr with a CSV table", "chr 1-22\n", {},
         "chr needs the chromosomes and positions of a PLINK fileset or a VCF; the data file \"data.csv\" has none"},
        {"set_b without set_a", "set_b b.txt\n", {{"b.txt", "a\n"}},
         "set_b \"b.txt\" needs set_a: write set_a FILE too"},
        // The number reader skips a sign: -5 would read as a gap of 5 kb.
        {"a negative gap", "gap -5\n", {},
         "The gap value -5 on line 5 of parameters.txt is negative: write a distance in kilobases, such as gap 250"},
    };
    for (const Refusal& c : cases) {
        RunCase run(c.what);
        run.file("data.csv", DATA).file("parameters.txt", PARAMS + c.lines).file("results.txt", EARLIER);
        for (const auto& f : c.files) run.file(f.first, f.second);
        run_case(run.exits(1).console_ends(c.last_line + "\n").leaves("results.txt", EARLIER));
    }
}

// A chromosome list that is none is refused before anything is scored.
TEST(PairSpaceRefusals, AChromosomeListThatIsNoneNamesItsItem) {
    const std::string fixture = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/plink/small";
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {"1-X", "The chr list \"1-X\" holds \"1-X\", which is no range of chromosome numbers such as 1-22"},
             {"1,,2", "The chr list \"1,,2\" has an empty item: write names and ranges such as 1-22,X"}}) {
        RunCase run("chr " + c.first);
        for (const char* extension : {".bed", ".bim", ".fam"})
            run.file(std::string("data") + extension, read_file(fixture + extension));
        run.file("parameters.txt", "dim_epi 2\nalpha 0.05\ninfile data.bed\noutfile results.txt\nchr " + c.first + "\n");
        run_case(run.exits(1).console_ends(c.second + "\n"));
    }
}

// Names that are no locus are skipped with a note that counts them; the
// run is that of the names that are, given as a flag or as a line alike.
TEST(PairSpaceRefusals, NamesThatAreNoLocusAreSkippedAndCounted) {
    const RunOutcome known = run_case(RunCase("known names only")
                                          .file("data.csv", DATA)
                                          .file("a.txt", "a\nc\nd\n")
                                          .file("parameters.txt", PARAMS + "set_a a.txt\n")
                                          .errors_has("Pairs scored: 3: set_a 3 loci, the pairs within it\n")
                                          .errors_lacks("is no kept locus"));
    for (const std::string& how : {std::string("line"), std::string("flag")}) {
        RunCase run("with unknown names, by a " + how);
        run.file("data.csv", DATA).file("a.txt", "a\nzz\n\nc\nyy\nd\nzz\n");
        if (how == "line") run.file("parameters.txt", PARAMS + "set_a a.txt\n");
        else run.file("parameters.txt", PARAMS).arguments("--params parameters.txt --set_a a.txt");
        run_case(run.errors_has("Note: 2 names of the set_a file \"a.txt\" are no kept locus of the data set, and "
                                "skipped\n")
                     .errors_has("Pairs scored: 3: set_a 3 loci, the pairs within it\n")
                     .errors_has("Bonferroni cutoff: alpha / pairs = 0.05 / 3 = ")
                     .leaves("results.txt", known.results));
    }
}

}  // namespace
