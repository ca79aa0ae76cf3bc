#pragma once
// Reader of a covariate file for the adjusted follow-up fits, in PLINK's
// --covar layout: a header line "FID IID name ...", then one line per
// sample, whitespace-separated, "NA" or "-9" for a missing value. Rows are
// matched to the data set's samples by FID and IID:
//  - a PLINK fileset: the .fam's FID and IID;
//  - a VCF: the IID is the sample name, and the FID is the name again
//    (PLINK 1.9's reading of a name without '_', and --double-id) or 0
//    (--const-fid, and PLINK 2, which gives a VCF sample no FID); a row
//    "A B" also matches the sample "A_B", as PLINK 1.9 splits a name with
//    one '_' into FID and IID by default.
// A CSV table has no sample IDs: its covariate file is a header of names
// and one row per sample, in the data file's order, the count checked.
//
// A column whose every value (missing ones aside) is a number is numeric;
// any other is categorical and enters as indicator columns, one per level
// but the first in sorted (byte) order, its reference. Rows that match no
// sample are skipped, as PLINK skips them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "data/genotype_data.h"

struct CovariateColumn {
    std::string name;
    bool categorical = false;
    std::vector<std::string> levels;  // a categorical column's, sorted; the first is the reference
};

struct SampleCovariates {
    std::vector<CovariateColumn> covariates;  // the chosen columns of the file, in its order
    // The design's columns beside the intercept: a numeric covariate by its
    // name, an indicator as "name=level".
    std::vector<std::string> design_names;
    int columns = 0;                // design_names.size()
    // sample_count rows of `columns` values, sample-major; meaningful only
    // where `complete`.
    std::vector<double> values;
    std::vector<uint8_t> complete;  // per sample: 1 when it has a row with every chosen value
    int64_t complete_count = 0;
    int64_t without_row = 0;        // samples of the data set with no row in the file
    int64_t with_missing = 0;       // samples with a row that misses a chosen value
};

// Reads the file at `path` for the samples of `data`, keeping the columns
// that `names` lists (comma-separated; empty: every column). One-line
// refusals naming the file: a malformed header or row, a duplicate sample
// or column, a named column that is absent, no covariate column, no sample
// with every value, a covariate constant over the samples with every value,
// covariates collinear there (a rank-deficient design: the columns named),
// and for a CSV table a row count other than its sample count. `covariates`
// is left empty on a refusal.
Failure read_covariate_file(const std::string& path, const std::string& names, const GenotypeData& data,
                            SampleCovariates& covariates);

// As above on the file's text (`path` named in messages only).
Failure parse_covariate_text(const std::string& path, const std::string& text, const std::string& names,
                             const GenotypeData& data, SampleCovariates& covariates);

// What the covariates are, for the console, the log and the report: the
// columns, the categorical ones' levels and reference, the samples with
// every value and those left out. "age, sex, site (categorical, levels a
// (reference), b, c); 946 samples with every covariate, 4 left out (2
// without a row, 2 with a missing value)".
std::string covariates_summary(const SampleCovariates& covariates);
