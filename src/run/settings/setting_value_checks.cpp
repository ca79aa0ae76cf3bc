/*
 * Accepts or refuses single setting values before a run uses them. Checks that take value_part
 * work on the raw text, trimmed by written_value_text, because the lenient readers would already
 * have lost a sign or trailing characters. Checks that take Parameters look at the value after
 * reading and ask SettingPlaces where it came from. A check returns std::nullopt to accept, or an
 * Error whose message names the value and its place; the settings themselves are left unchanged.
 */
#include "run/settings/setting_value_checks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// digits [. digits] [e|E [+|-] digits], as the reader reads it, and no more.
bool plain_decimal(const std::string& text, double& value) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && is_digit(text[i])) ++i;
    // A digit must come first, so ".05", "-0.1" and empty text all stop here with i still 0.
    if (i == 0) return false;
    // Digits after the point are optional: "1." passes as 1.
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // j looks ahead past the sign, and i moves only once a whole exponent is found: for "5e-3"
        // j goes from 2 to 4 and i ends there.
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent without digits is refused outright, where the table's reader would drop it
        // and take "1e" as 1.
        if (j == n || !is_digit(text[j])) return false;
        while (j < n && is_digit(text[j])) ++j;
        i = j;
    }
    // Leftover text means a refusal: "0,05" stops at 1 of 4 characters, "5%" at 1 of 2.
    if (i != n) return false;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    // The value is stored before the range test, so after a false return it may hold 0 or
    // infinity; callers use it only on true.
    value = std::strtod(text.c_str(), nullptr);
    // Out of range either way (1e-400 reads as 0, 1e400 as inf).
    return errno != ERANGE && std::isfinite(value);
}

namespace {

// A locus filter's value: a plain decimal number from 0 to `most`.
Failure refuse_filter_text(const char* key, double most, const char* example, const char* what_most_is,
                           const std::string& value_part, const std::string& place) {
    const std::string text = written_value_text(value_part);
    double value = 0;
    if (!plain_decimal(text, value))
        return Error{ErrorKind::malformed_input, "The " + std::string(key) + " value " + quoted(text) + " on " + place +
                                                     " is not a plain decimal number: write one such as " + key +
                                                     " " + example};
    // No lower bound is tested because plain_decimal admits no sign. The upper bound is included:
    // with most at 0.5, 0.5 passes and 0.51 is refused.
    if (value > most) {
        // The stream prints the limit as 0.5 or 1, where std::to_string would pad it to six
        // decimals.
        std::ostringstream shown_most;
        shown_most << most;
        return Error{ErrorKind::inconsistent_input, "The " + std::string(key) + " value " + text + " on " + place +
                                                        " is outside 0 to " + shown_most.str() + ": " + what_most_is};
    }
    return std::nullopt;
}

// "in parameters.txt" for the method's run, otherwise "on " and the line or
// the flag.
std::string read_value_place(const SettingPlaces& places, const char* key) {
    const std::string place = place_text(places, key);
    // place is empty when nothing set the key, which would leave the message ending in a bare "on
    // ".
    if (places.method_run || place.empty()) return "in " + std::string(PARAMETER_FILE);
    return "on " + place;
}

// How a hint writes the setting `key` with `value`: "--aic_nan keep" to a
// flag's user, "aic_nan keep" otherwise.
std::string written_as(const SettingPlaces& places, const char* key, const char* value) {
    // method_run is tested first so that the method's run gets the line form whatever last_set
    // holds.
    const bool flag = !places.method_run && in_flag_words(places, key);
    return (flag ? "--" : "") + std::string(key) + " " + value;
}

Failure refuse_unknown_mode(const char* key, const std::string& value, const SettingPlaces& places) {
    // Empty means the setting was not given and passes; the comparison is exact, so "Keep" is
    // refused.
    if (value.empty() || value == "keep" || value == "drop") return std::nullopt;
    return Error{ErrorKind::malformed_input, "Unknown " + std::string(key) + " value \"" + value + "\" " +
                                                 read_value_place(places, key) + ": write " +
                                                 written_as(places, key, "keep") + " or " +
                                                 written_as(places, key, "drop")};
}

}  // namespace

std::string written_value_text(const std::string& rest) {
    size_t begin = 0;
    while (begin < rest.size() && is_blank(rest[begin])) ++begin;
    // Only one "=" is skipped: " = 0.05 " gives "0.05", but "==5" gives "=5".
    if (begin < rest.size() && rest[begin] == '=') {
        ++begin;
        while (begin < rest.size() && is_blank(rest[begin])) ++begin;
    }
    // Stopping at begin keeps end from running below it on all-blank text, which comes out empty.
    size_t end = rest.size();
    while (end > begin && is_blank(rest[end - 1])) --end;
    return rest.substr(begin, end - begin);
}

Failure refuse_negative_threads(const std::string& value_part, const std::string& place) {
    const std::string text = written_value_text(value_part);
    // The size test guards text[1]. A point need not be looked for, since threads is read as an
    // integer.
    if (text.size() > 1 && text[0] == '-' && is_digit(text[1]))
        return Error{ErrorKind::malformed_input,
                     "The threads value " + text + " on " + place +
                         " is negative: write threads 0 for every hardware thread, or a number of threads"};
    return std::nullopt;
}

Failure refuse_negative_gap(const std::string& value_part, const std::string& place) {
    const std::string text = written_value_text(value_part);
    // "-.5" counts as negative too: the reader starts at the first digit and would take it as 5.
    if (text.size() > 1 && text[0] == '-' && (is_digit(text[1]) || text[1] == '.'))
        return Error{ErrorKind::malformed_input, "The gap value " + text + " on " + place +
                                                     " is negative: write a distance in kilobases, such as gap 250"};
    return std::nullopt;
}

Failure refuse_negative_interaction_alpha(const std::string& value_part, const std::string& place) {
    const std::string text = written_value_text(value_part);
    // Without this, "-0.05" would be read as 0.05 and the screen would run at that level.
    if (text.size() > 1 && text[0] == '-' && (is_digit(text[1]) || text[1] == '.'))
        return Error{ErrorKind::malformed_input, "The interaction_alpha value " + text + " on " + place +
                                                     " is negative: write a level such as interaction_alpha 0.05"};
    return std::nullopt;
}

Failure refuse_maf_text(const std::string& value_part, const std::string& place) {
    return refuse_filter_text("maf", 0.5, "0.05", "a minor-allele frequency is at most 0.5", value_part, place);
}

Failure refuse_geno_text(const std::string& value_part, const std::string& place) {
    return refuse_filter_text("geno", 1.0, "0.1", "a share of missing calls is at most 1", value_part, place);
}

Failure refuse_unknown_aic_missing(const Parameters& params, const SettingPlaces& places) {
    return refuse_unknown_mode("aic_missing", params.aic_missing, places);
}

Failure refuse_unknown_aic_nan(const Parameters& params, const SettingPlaces& places) {
    return refuse_unknown_mode("aic_nan", params.aic_nan, places);
}

Failure refuse_unknown_failed_fits(const Parameters& params, const SettingPlaces& places) {
    return refuse_unknown_mode("failed_fits", params.failed_fits, places);
}

Failure refuse_unknown_firth(const Parameters& params, const SettingPlaces& places) {
    const std::string& value = params.firth;
    // An empty value passes, as firth has no default value in the table, only the shown default
    // fallback.
    if (value.empty() || value == "fallback" || value == "always" || value == "no") return std::nullopt;
    return Error{ErrorKind::malformed_input, "Unknown firth value \"" + value + "\" " +
                                                 read_value_place(places, "firth") + ": write " +
                                                 written_as(places, "firth", "fallback") + ", " +
                                                 written_as(places, "firth", "always") + " or " +
                                                 written_as(places, "firth", "no")};
}

Failure refuse_covariate_names_alone(const Parameters& params, const SettingPlaces& places) {
    // This looks at two settings together, so it holds only once all of them are read: a
    // covariates line may come after the covariate_names line.
    if (params.covariate_names.empty() || !params.covariates.empty()) return std::nullopt;
    return Error{ErrorKind::malformed_input,
                 "covariate_names " + params.covariate_names + " " + read_value_place(places, "covariate_names") +
                     " names columns of no file: give the covariate file with " +
                     written_as(places, "covariates", "FILE")};
}

Failure refuse_hard_call_threshold_text(const std::string& value_part, const std::string& place) {
    // A dosage of 1.5 lies 0.5 from both 1 and 2, the farthest it can be from a call, hence the
    // limit.
    return refuse_filter_text("hard_call_threshold", 0.5, "0.1", "no dosage is farther than 0.5 from its nearest call",
                              value_part, place);
}

Failure refuse_unknown_dosage(const Parameters& params, const SettingPlaces& places) {
    const std::string& value = params.dosage;
    // Empty passes and leaves the dosage fields unused; "ds" is refused, as case counts.
    if (value.empty() || value == "DS" || value == "GP") return std::nullopt;
    return Error{ErrorKind::malformed_input, "Unknown dosage value \"" + value + "\" " +
                                                 read_value_place(places, "dosage") + ": write " +
                                                 written_as(places, "dosage", "DS") + " or " +
                                                 written_as(places, "dosage", "GP")};
}

Failure refuse_unknown_phenotype_coding(const Parameters& params, const SettingPlaces& places) {
    const std::string& value = params.phenotype_coding;
    // The codes are compared as text, so the leading zero matters: "01" passes and "1" does not.
    if (value.empty() || value == "12" || value == "01") return std::nullopt;
    // The messages and the place lookup use the key pheno_coding, not the field's name
    // phenotype_coding, which is no key of the table.
    return Error{ErrorKind::malformed_input, "Unknown pheno_coding value \"" + value + "\" " +
                                                 read_value_place(places, "pheno_coding") + ": write " +
                                                 written_as(places, "pheno_coding", "12") + " (1 control, 2 case) or " +
                                                 written_as(places, "pheno_coding", "01") + " (0 control, 1 case)"};
}
