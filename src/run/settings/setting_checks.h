#pragma once
// Checks of parameters.txt beyond what its reader reads: values that would be
// read as something else than written or that the run cannot use (refused
// before anything is loaded, each by the check on its row of the settings
// table), lines that look like a setting but set nothing, and filters that
// leave no pair to scan (notes).

#include <string>
#include <vector>

#include "data/genotype_data.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"
#include "base/error.h"

// The refusal of the first line of the parameter file `file` whose value as
// written its row's check refuses (run/settings/setting_value_checks.h): a
// maf or geno value that is not a plain decimal number or lies outside its
// range, a negative threads value.
Failure refuse_setting_values(const std::vector<std::string>& lines, const std::string& file = PARAMETER_FILE);

// The same for one value (the text after the key) of the setting `key`,
// which `place` names ("line 3 of parameters.txt", "the command line").
Failure refuse_setting_value(const std::string& key, const std::string& value_part, const std::string& place);

// The refusal of the first setting, in the table's order, whose value as
// read its row's check refuses: an aic_missing or aic_nan other than keep
// or drop. `places` tells where each value came from (by default the
// method's run: parameters.txt alone).
Failure refuse_read_setting_values(const Parameters& params, const SettingPlaces& places = SettingPlaces());

// A note for each line of the parameter file `file` that sets nothing but
// whose first word is a key in other case, or a key after blanks, or within
// one edit of a key (a letter more, less, changed, or two neighbours
// swapped).
std::vector<std::string> near_miss_key_notes(const std::vector<std::string>& lines,
                                             const std::string& file = PARAMETER_FILE);

// The number of single-letter edits, a swap of neighbours counting as one,
// from one word to the other.
int edit_distance(const std::string& a, const std::string& b);

// A note when the filters leave fewer than two of the `loci_read` loci.
std::vector<std::string> filter_notes(const GenotypeData& data, int loci_read, const Parameters& params);
