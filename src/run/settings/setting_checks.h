#pragma once
// Checks of parameters.txt beyond what its reader reads: values of the locus
// filters that would be read as something else than written (refused before
// anything is loaded), lines that look like a setting but set nothing, and
// filters that leave no pair to scan (notes).

#include <string>
#include <vector>

#include "data/genotype_data.h"
#include "run/settings/parameters.h"
#include "run/run_failure.h"

// The refusal of the first maf or geno line whose value is not a plain
// decimal number (nan, inf, 1e-400, 0,05, 5%, 0.05abc, nothing, .05, -0.1:
// the reader would take 0 or the leading digits) or lies outside its range
// ([0, 0.5] for maf, [0, 1] for geno); also of a threads line whose value
// is negative, which the reader would take without its sign.
PhaseOutcome refuse_setting_values(const std::vector<std::string>& lines);

// The same for one value (the text after the key) of the setting `key`,
// which `place` names ("line 3 of parameters.txt", "the command line").
PhaseOutcome refuse_setting_value(const std::string& key, const std::string& value_part, const std::string& place);

// A note for each line that sets nothing but whose first word is a key in
// other case, or a key after blanks, or within one edit of a key (a letter
// more, less, changed, or two neighbours swapped).
std::vector<std::string> near_miss_key_notes(const std::vector<std::string>& lines);

// The number of single-letter edits, a swap of neighbours counting as one,
// from one word to the other.
int edit_distance(const std::string& a, const std::string& b);

// A note when the filters leave fewer than two of the `loci_read` loci.
std::vector<std::string> filter_notes(const GenotypeData& data, int loci_read, const Parameters& params);
