#pragma once
// Reader of a case/control phenotype file in PLINK's layout: one line per
// sample of whitespace-separated FID, IID and phenotype, an optional header
// line whose first column is "FID" (PLINK 1) or "#FID" (PLINK 2), and perhaps
// a UTF-8 byte-order mark before it. Phenotype 1 is a control (class 0), 2 a
// case (class 1); 0, -9 and NA are missing. Samples are found by their IID.

#include <string>
#include <unordered_map>

#include "base/error.h"

inline constexpr int PHENOTYPE_MISSING = -1;

struct PhenotypeEntry {
    int label = PHENOTYPE_MISSING;  // 0, 1 or PHENOTYPE_MISSING
    size_t line = 0;                // 1-based line of the file
};

// IID -> its line's phenotype.
using PhenotypeTable = std::unordered_map<std::string, PhenotypeEntry>;

// Parses the text of the file at `path` (named in messages only). Blank
// lines are skipped; LF or CR LF line ends, a last line without one counts.
// On a line other than 3 columns, a phenotype other than the codes above or
// an IID seen before, returns the failure (malformed input; inconsistent
// for an IID seen before) with one console line that names the file and
// the line; `table` is then empty.
Failure parse_phenotype_text(const std::string& path, const std::string& text, PhenotypeTable& table);

// Reads the regular file at `path` (a failure of kind io when it cannot)
// and parses it as above.
Failure read_phenotype_file(const std::string& path, PhenotypeTable& table);
