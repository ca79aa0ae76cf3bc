// What a run with arguments must name, refused in the words it used: a
// flag's hint for a run from flags, a line of the named file for a run from
// one; nothing for the method's run, whose own lines come later.

#include "run/settings/named_inputs.h"

#include <gtest/gtest.h>

#include "support/failure_text.h"

namespace {

// A run from flags alone: no file is set, and each key points to the flag that set it. method_run
// is cleared because a default SettingPlaces stands for the method's run, which is refused nothing
// here.
SettingPlaces from_flags(const std::map<std::string, std::string>& flag_of_key) {
    SettingPlaces places;
    places.method_run = false;
    for (const auto& [key, flag] : flag_of_key) places.last_set[key] = SettingPlace{"", 0, flag};
    return places;
}

SettingPlaces from_file(const std::vector<std::string>& keys) {
    SettingPlaces places;
    places.method_run = false;
    places.file = "study.txt";
    int line = 0;
    for (const std::string& key : keys) places.last_set[key] = SettingPlace{"study.txt", ++line, ""};
    return places;
}

// Fills just the three paths these tests need; an empty string means that the run did not name
// that path.
Parameters with(const std::string& infile, const std::string& outfile, const std::string& phenotypes = "") {
    Parameters params;
    params.infile = infile;
    params.outfile = outfile;
    params.phenotypes = phenotypes;
    return params;
}

// Answers in place of the disk, so the table's cases depend on no real file. To it x.bed.bed is
// missing, which is what brings the hint to write --bfile x.
const auto nothing_exists = [](const std::string&) { return false; };

// The data file is asked for before the results file: with both empty, only the data file is
// named. The source of a value counts too: x.bed.bed is refused after --bfile, which added the
// last .bed, but passes after an infile line.
TEST(NamedInputs, EachMissingInputIsNamedInTheRunsWords) {
    const struct {
        const char* what;
        Parameters params;
        SettingPlaces places;
        std::string refusal;  // "" for none
    } cases[] = {
        {"flags, no data file", with("", "r.txt"), from_flags({{"outfile", "--outfile"}}),
         "No data file is named: give it with --bfile PREFIX, --vcf FILE, --bcf FILE or --infile FILE"},
        {"a file, no data file", with("", ""), from_file({}),
         "No data file is named: give it with the line \"infile PATH\" in study.txt"},
        {"flags, no results file", with("d.csv", ""), from_flags({{"infile", "--infile"}}),
         "No results file is named: give it with --out PREFIX or --outfile FILE"},
        {"a file, no results file", with("d.csv", ""), from_file({"infile"}),
         "No results file is named: give it with the line \"outfile PATH\" in study.txt"},
        {"a file and a flag for the data, no results file", with("d.csv", ""),
         [] {
             // A file was read and a flag gave the data. Nothing set the results file, so the hint
             // must speak of a line in study.txt and not of --outfile.
             SettingPlaces p = from_file({"alpha"});
             p.last_set["infile"] = SettingPlace{"", 0, "--infile"};
             return p;
         }(),
         "No results file is named: give it with the line \"outfile PATH\" in study.txt"},
        {"--vcf, no --pheno", with("c.vcf.gz", "r.txt"), from_flags({{"infile", "--vcf"}, {"outfile", "--out"}}),
         "The data file \"c.vcf.gz\" is a VCF or BCF file: name its case/control phenotype file with --pheno FILE"},
        {"a bcf line, no phenotypes line", with("c.bcf", "r.txt"), from_file({"infile", "outfile"}),
         "The data file \"c.bcf\" is a VCF or BCF file: name its case/control phenotype file with the line "
         "\"phenotypes PATH\" in study.txt"},
        {"--bcf with --pheno", with("c.bcf", "r.txt", "p.txt"),
         from_flags({{"infile", "--bcf"}, {"phenotypes", "--pheno"}, {"outfile", "--out"}}), ""},
        {"--bfile x.bed", with("x.bed.bed", "r.txt"), from_flags({{"infile", "--bfile"}, {"outfile", "--out"}}),
         "Cannot open the data file \"x.bed.bed\": --bfile takes the fileset's name without an extension; write "
         "--bfile x"},
        {"--bfile x.bim", with("x.bim.bed", "r.txt"), from_flags({{"infile", "--bfile"}, {"outfile", "--out"}}),
         "Cannot open the data file \"x.bim.bed\": --bfile takes the fileset's name without an extension; write "
         "--bfile x"},
        {"--bfile x", with("x.bed", "r.txt"), from_flags({{"infile", "--bfile"}, {"outfile", "--out"}}), ""},
        // Only --bfile adds an extension: a line means the path it gives.
        {"a line infile x.bed.bed", with("x.bed.bed", "r.txt"), from_file({"infile", "outfile"}), ""},
        {"the method's run names nothing here", with("", ""), SettingPlaces(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_message(refuse_unnamed_inputs(c.params, c.places, nothing_exists)), c.refusal) << c.what;
}

// A fileset really named "x.bed" (its .bed is "x.bed.bed") is read.
TEST(NamedInputs, AFilesetWhoseNameHasTheExtensionIsReadWhenItIsThere) {
    // Unlike nothing_exists, this finds the one path that --bfile x.bed makes, so the doubled
    // extension must bring no refusal.
    const auto there = [](const std::string& path) { return path == "x.bed.bed"; };
    EXPECT_TRUE(ok(refuse_unnamed_inputs(with("x.bed.bed", "r.txt"),
                                         from_flags({{"infile", "--bfile"}, {"outfile", "--out"}}), there)));
}

TEST(SettingPlaces, APlaceIsTheLineOrTheFlagThatSetTheKeyLast) {
    // The three keys asked about below cover each origin: alpha has a line, maf a flag, and geno
    // neither.
    SettingPlaces places = from_file({"alpha"});
    places.last_set["maf"] = SettingPlace{"", 0, "--maf"};
    EXPECT_EQ(place_text(places, "alpha"), "line 1 of study.txt");
    EXPECT_EQ(place_text(places, "maf"), "the command line (--maf)");
    EXPECT_EQ(place_text(places, "geno"), "");
    EXPECT_FALSE(in_flag_words(places, "alpha"));
    EXPECT_TRUE(in_flag_words(places, "maf"));
    // Set by nothing: a file's words when a file was read.
    EXPECT_FALSE(in_flag_words(places, "geno"));
    // With flags and no file, even an unset key is spoken of in flag words. The method's run has
    // no named file either, yet keeps a file's words.
    EXPECT_TRUE(in_flag_words(from_flags({}), "geno"));
    EXPECT_FALSE(in_flag_words(SettingPlaces(), "geno"));
    EXPECT_EQ(hinted_file(places), "study.txt");
    // With no file named, the hint falls back on the default name.
    EXPECT_EQ(hinted_file(SettingPlaces()), "parameters.txt");
}

}  // namespace
