#pragma once
// Reader of a case/control phenotype file in PLINK's layout: one line per
// sample of whitespace-separated FID, IID and phenotype, and perhaps a fourth
// column, the sample's sex as a .fam's fifth column or PLINK's --update-sex
// file holds it (1 or M male, 2 or F female, anything else unknown); an
// optional header line whose first column is "FID" (PLINK 1) or "#FID"
// (PLINK 2), e.g. "FID IID PHENO SEX", and perhaps a UTF-8 byte-order mark
// before it. Phenotype 1 is a control (class 0), 2 a case (class 1); 0, -9
// and NA are missing; under PhenotypeCoding::zero_one 0 is a control, 1 a
// case, -9 and NA missing. Samples are found by their IID.

#include <string>
#include <unordered_map>

#include "base/error.h"
#include "data/sample_sex.h"

inline constexpr int PHENOTYPE_MISSING = -1;

// How case/control codes read: one_two as PLINK's default (1 control, 2
// case; 0 and -9 missing), zero_one as PLINK's --1 (0 control, 1 case; -9
// missing), the `pheno_coding 01` setting.
enum class PhenotypeCoding { one_two, zero_one };

struct PhenotypeEntry {
    int label = PHENOTYPE_MISSING;  // 0, 1 or PHENOTYPE_MISSING
    size_t line = 0;                // 1-based line of the file
    Sex sex = Sex::unknown;         // from the fourth column, when there is one
};

// IID -> its line's phenotype.
using PhenotypeTable = std::unordered_map<std::string, PhenotypeEntry>;

// Parses the text of the file at `path` (named in messages only). Blank
// lines are skipped; LF or CR LF line ends, a last line without one counts.
// On a line other than 3 or 4 columns, a phenotype other than the codes above or
// an IID seen before, returns the failure (malformed input; inconsistent
// for an IID seen before) with one console line that names the file and
// the line; `table` is then empty.
Failure parse_phenotype_text(const std::string& path, const std::string& text, PhenotypeTable& table,
                             PhenotypeCoding coding = PhenotypeCoding::one_two);

// Reads the regular file at `path` (a failure of kind io when it cannot)
// and parses it as above.
Failure read_phenotype_file(const std::string& path, PhenotypeTable& table,
                            PhenotypeCoding coding = PhenotypeCoding::one_two);

// What the codes of a coding are, for messages: "1 (control), 2 (case) or
// missing (0, -9, NA)" and the like.
std::string phenotype_codes_text(PhenotypeCoding coding);
