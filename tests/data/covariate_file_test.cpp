// The covariate file: rows matched to the samples of a fileset, a VCF and a
// CSV table, categorical columns as indicators against the first level,
// missing values and absent rows counted, and the one-line refusals.
#include "data/covariate_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_text.h"

namespace {

// A data set of `ids` samples; `family_ids` empty for a VCF's (no FID) and
// both empty for a CSV table's.
GenotypeData samples(std::vector<std::string> family_ids, std::vector<std::string> ids, int count) {
    // `count` is passed separately because a CSV table's data set has samples but no IDs to count.
    // When there are IDs but no family IDs, the family list is filled with empty strings, so that
    // both lists have one entry per sample.
    GenotypeData data;
    data.sample_count = count;
    data.sample_family_ids = std::move(family_ids);
    data.sample_ids = std::move(ids);
    if (!data.sample_ids.empty() && data.sample_family_ids.empty())
        data.sample_family_ids.assign(data.sample_ids.size(), std::string());
    return data;
}

GenotypeData fileset() { return samples({"f1", "f2", "f3", "f4", "f5"}, {"a", "b", "c", "d", "e"}, 5); }

GenotypeData seven_samples() {
    return samples({"f1", "f2", "f3", "f4", "f5", "f6", "f7"}, {"a", "b", "c", "d", "e", "g", "h"}, 7);
}

// The design matrix is stored sample by sample. With three columns, sample 2 takes values 6 to 8.
std::vector<double> row_of(const SampleCovariates& c, int sample) {
    return std::vector<double>(c.values.begin() + sample * c.columns, c.values.begin() + (sample + 1) * c.columns);
}

TEST(CovariateFile, MatchesRowsByFamilyAndSampleIdAndCodesLevelsAgainstTheFirst) {
    // Rows out of order, one of a sample the data set lacks, "e" without a
    // row, "d" missing a value; the site levels sort as "east" < "north" < "south".
    const std::string text =
        "FID IID age site\n"
        "f3 c 30 south\n"
        "f1 a 41.5 north\n"
        "zz z 50 east\n"
        "f2 b 22 east\n"
        "f4 d -9 north\r\n"
        "f6 g 35 south\n"
        "f7 h 28 east\n";
    SampleCovariates c;
    std::string error;
    // The rows come from the string in memory; no file is written, and "c.txt" is the name the
    // messages use.
    ASSERT_TRUE(succeeded(parse_covariate_text("c.txt", text, "", seven_samples(), c), error)) << error;
    // A numeric covariate takes one design column and a categorical one takes a column per level
    // except the first. The three sites therefore give two indicators, and two covariates become
    // three columns.
    EXPECT_EQ(c.design_names, (std::vector<std::string>{"age", "site=north", "site=south"}));
    ASSERT_EQ(c.covariates.size(), 2u);
    EXPECT_TRUE(c.covariates[1].categorical);
    // The row of d ends in CR LF, yet no level carries a carriage return.
    EXPECT_EQ(c.covariates[1].levels, (std::vector<std::string>{"east", "north", "south"}));
    // Position 3 is d, whose age is -9 and counts as missing, and position 4 is e, which has no
    // row. Each is counted under its own reason below, and the other five are complete.
    EXPECT_EQ(c.complete, (std::vector<uint8_t>{1, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(c.complete_count, 5);
    EXPECT_EQ(c.without_row, 1);
    EXPECT_EQ(c.with_missing, 1);
    EXPECT_EQ(row_of(c, 0), (std::vector<double>{41.5, 1, 0}));
    // b is at the reference level east, so both indicators are 0. The row of a above is north and
    // gives 1, 0; the row of c below is south and gives 0, 1.
    EXPECT_EQ(row_of(c, 1), (std::vector<double>{22, 0, 0}));
    EXPECT_EQ(row_of(c, 2), (std::vector<double>{30, 0, 1}));
    EXPECT_EQ(row_of(c, 6), (std::vector<double>{28, 0, 0}));
    EXPECT_EQ(covariates_summary(c),
              "age, site (categorical, levels east (reference), north, south); 5 samples with every covariate, 2 "
              "left out (1 without a row, 1 with a missing value)");
}

TEST(CovariateFile, PicksTheNamedColumnsInTheFilesOrder) {
    const std::string text = "FID IID x y z\nf1 a 1 5 NA\nf2 b 2 3 NA\nf3 c 4 1 NA\nf4 d 3 3 NA\nf5 e 9 2 NA\n";
    SampleCovariates c;
    std::string error;
    // The names are asked for as "y,x" but the design keeps the header's order x, y. Column z is
    // NA throughout and was not asked for, so it makes no sample incomplete.
    ASSERT_TRUE(succeeded(parse_covariate_text("c.txt", text, "y,x", fileset(), c), error)) << error;
    EXPECT_EQ(c.design_names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(c.complete_count, 5);
    EXPECT_EQ(row_of(c, 4), (std::vector<double>{9, 2}));
}

// A VCF sample's FID is its name again or 0, as PLINK reads a VCF; a row
// "A B" is also the sample "A_B", as PLINK 1.9 splits such a name.
TEST(CovariateFile, MatchesVcfSamplesAsPlinkNamesThem) {
    const GenotypeData vcf = samples({}, {"s1", "s2", "fam_s3", "s4"}, 4);
    // One row for each way of matching: the name repeated, FID 0, and "fam s3" joined to "fam_s3".
    // The last row fits neither "s4" nor an "other_s4", so s4 counts as a sample without a row.
    const std::string text = "#FID IID v\ns1 s1 1\n0 s2 2\nfam s3 3\nother s4 4\n";
    SampleCovariates c;
    std::string error;
    ASSERT_TRUE(succeeded(parse_covariate_text("c.txt", text, "", vcf, c), error)) << error;
    EXPECT_EQ(c.complete, (std::vector<uint8_t>{1, 1, 1, 0}));
    // There is a single numeric covariate, so the index into `values` is the sample's index.
    EXPECT_EQ(c.values[0], 1);
    EXPECT_EQ(c.values[1], 2);
    EXPECT_EQ(c.values[2], 3);
    EXPECT_EQ(c.without_row, 1);
}

TEST(CovariateFile, TakesACsvTablesRowsInSampleOrder) {
    const GenotypeData csv = samples({}, {}, 3);
    SampleCovariates c;
    std::string error;
    ASSERT_TRUE(succeeded(parse_covariate_text("c.txt", "u v\n1 a\n2 b\n4 a\n", "", csv, c), error)) << error;
    EXPECT_EQ(c.design_names, (std::vector<std::string>{"u", "v=b"}));
    // Row by row: u is 1, 2, 4 and the indicator v=b is 0, 1, 0, since a is the reference level.
    EXPECT_EQ(c.values, (std::vector<double>{1, 0, 2, 1, 4, 0}));
}

// One refused input. `csv` chooses a data set of five samples without IDs instead of the fileset,
// and `names` is the choice of columns, where an empty string takes all of them.
struct Refusal {
    const char* name;
    bool csv;
    const char* text;
    const char* names;
    ErrorKind kind;
    const char* message;
};

// The counts refer to the five samples of the data set. In "no complete sample" a and b have
// missing values while c, d and e have no row. Constancy is judged over complete samples only: in
// "constant" d lacks y, which leaves three samples where y is 3. In "collinear" bmi is h + w in
// each row, as in 1 + 2 = 3 and 3 + 5 = 8. In "indicator collinear" g=m comes out as 1, 0, 1, 0,
// the same as x.
const Refusal REFUSALS[] = {
    {"duplicate sample", false, "FID IID x\nf1 a 1\nf2 b 2\nf1 a 3\n", "", ErrorKind::inconsistent_input,
     "Malformed covariate file \"c.txt\": line 4: the sample \"f1\" \"a\" has a row already, on line 2"},
    {"duplicate column", false, "FID IID x x\nf1 a 1 2\n", "", ErrorKind::malformed_input,
     "Malformed covariate file \"c.txt\": line 1: the column \"x\" occurs twice"},
    {"no FID IID", false, "x y\n1 2\n", "", ErrorKind::malformed_input,
     "Malformed covariate file \"c.txt\": line 1: the header must start with FID and IID, then the covariates' names"},
    {"no column", false, "FID IID\nf1 a\n", "", ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" has no covariate column"},
    {"absent name", false, "FID IID x\nf1 a 1\n", "x,pc1", ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" has no column \"pc1\" (covariate_names)"},
    {"short row", false, "FID IID x y\nf1 a 1\n", "", ErrorKind::malformed_input,
     "Malformed covariate file \"c.txt\": line 2: 3 columns, but the header has 4"},
    {"no complete sample", false, "FID IID x\nf1 a NA\nf2 b -9\n", "", ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" gives no sample of the data set every covariate (3 without a row, 2 with a "
     "missing value)"},
    {"constant", false, "FID IID x y\nf1 a 1 3\nf2 b 2 3\nf3 c 3 3\nf4 d 4 NA\n", "", ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" holds the covariate y constant (3) over the 3 samples with every value; leave it "
     "out (covariate_names)"},
    {"one level", false, "FID IID x g\nf1 a 1 m\nf2 b 2 m\nf3 c 3 m\n", "", ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" holds the covariate g constant (m) over the 3 samples with every value; leave it "
     "out (covariate_names)"},
    {"collinear", false, "FID IID h w bmi\nf1 a 1 2 3\nf2 b 2 1 3\nf3 c 3 5 8\nf4 d 4 4 8\nf5 e 7 1 8\n", "",
     ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" holds collinear covariates over the 5 samples with every value: bmi is a "
     "combination of h and w; leave one out (covariate_names)"},
    {"indicator collinear", false, "FID IID x g\nf1 a 1 m\nf2 b 0 f\nf3 c 1 m\nf4 d 0 f\n", "",
     ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" holds collinear covariates over the 4 samples with every value: g=m is a "
     "combination of x; leave one out (covariate_names)"},
    {"csv count", true, "x\n1\n2\n", "", ErrorKind::inconsistent_input,
     "The covariate file \"c.txt\" has 2 rows, but the data file has 5 samples (a CSV data file's covariates are "
     "one row per sample, in its order)"},
    {"csv with IDs", true, "FID IID x\na a 1\n", "", ErrorKind::malformed_input,
     "Malformed covariate file \"c.txt\": line 1: a CSV data file has no sample IDs: write a header of the "
     "covariates' names alone and one row per sample, in the data file's order"},
    {"empty", false, "\n\n", "", ErrorKind::malformed_input, "The covariate file \"c.txt\" is empty"},
};

TEST(CovariateFile, RefusesInOneLine) {
    for (const Refusal& r : REFUSALS) {
        SCOPED_TRACE(r.name);
        SampleCovariates c;
        const Failure failure =
            parse_covariate_text("c.txt", r.text, r.names, r.csv ? samples({}, {}, 5) : fileset(), c);
        // Must stop the test here, because the checks below dereference the failure.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, r.kind);
        EXPECT_EQ(failure->message, r.message);
        // A refusal leaves no partial result behind, even when it is found late, as for collinear
        // columns, which need the rows to have been read.
        EXPECT_TRUE(c.values.empty() && c.complete.empty() && c.design_names.empty());
    }
}

}  // namespace
