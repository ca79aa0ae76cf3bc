#pragma once
// The checks of single settings that the settings table (settings_table.h)
// puts on their rows: a value as written that the reader would take for
// something else than meant, and a value read that the run cannot use.

#include <string>

#include "base/error.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"

// The value of a setting as written: the text after the key, past blanks,
// an optional "=" and blanks, up to trailing blanks.
std::string written_value_text(const std::string& value_part);

// Whether `text` is digits [. digits] [e|E [+|-] digits] and no more, with a
// value within the range of a double (1e-400 and 1e400 are not), which it
// then holds in `value`.
bool plain_decimal(const std::string& text, double& value);

// Checks of a value as written (`value_part`, the text after the key) at
// `place` ("line 3 of parameters.txt", "the command line (--maf)").
// The number reader skips a sign, so "threads -1" would run on one thread
// as if nothing were wrong.
Failure refuse_negative_threads(const std::string& value_part, const std::string& place);
Failure refuse_negative_gap(const std::string& value_part, const std::string& place);
// Not a plain decimal number (nan, inf, 1e-400, 0,05, 5%, 0.05abc, nothing,
// .05, -0.1: the reader would take 0 or the leading digits), or above 0.5
// for maf and 1 for geno.
Failure refuse_maf_text(const std::string& value_part, const std::string& place);
Failure refuse_geno_text(const std::string& value_part, const std::string& place);
// The same for hard_call_threshold, up to 0.5: no dosage is farther than
// that from its nearest call.
Failure refuse_hard_call_threshold_text(const std::string& value_part, const std::string& place);

// Checks of a value read: a mode other than keep or drop (nothing is keep).
// The message names the line or the flag that gave it, and what to write
// in the same words; the method's run names parameters.txt, as it always did.
Failure refuse_unknown_aic_missing(const Parameters& params, const SettingPlaces& places);
Failure refuse_unknown_aic_nan(const Parameters& params, const SettingPlaces& places);
Failure refuse_negative_interaction_alpha(const std::string& value_part, const std::string& place);
Failure refuse_unknown_failed_fits(const Parameters& params, const SettingPlaces& places);
Failure refuse_unknown_firth(const Parameters& params, const SettingPlaces& places);
// covariate_names without a covariates file to take them from.
Failure refuse_covariate_names_alone(const Parameters& params, const SettingPlaces& places);
// A dosage field other than DS or GP (nothing is GT), in the FORMAT field's
// own capitals.
Failure refuse_unknown_dosage(const Parameters& params, const SettingPlaces& places);
Failure refuse_unknown_phenotype_coding(const Parameters& params, const SettingPlaces& places);
