#pragma once
// Every setting of parameters.txt, once: how its line is recognised, where
// its value goes and how it is read, its default, its line in --help,
// whether the report shows it and the checkpoint's fingerprint holds it, and
// how its value is checked. The parser, --help, the report's settings, the
// checkpoint's identity, the refusals of values and the note on a misspelt
// key are all made from this table.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"

enum class KeyMatch {
    prefix,  // the line starts with the key, whatever follows ("alphabet 0.1" sets alpha)
    word,    // the key, then no letter or underscore ("genotypes ..." is no geno line)
};

// Where a value goes; the field's type says how the value is read:
//   int                    digits from the first digit after the key, saturating
//   double, optional       a decimal number from the first digit after the key
//   string                 a path: after blanks and tabs, up to a blank, tab or quote
using SettingField = std::variant<int Parameters::*, double Parameters::*, std::optional<double> Parameters::*,
                                  std::string Parameters::*>;

// How a setting's value is refused before anything is loaded; a check that
// is nullptr takes every value.
struct SettingCheck {
    // The value as written (`value_part`, the text after the key, on a line
    // or a flag) at `place`, which the message names: for a value that the
    // reader would take for something else than meant.
    Failure (*written)(const std::string& value_part, const std::string& place) = nullptr;
    // The value as read into the settings: for one the run cannot use;
    // `places` tells where it came from, for the message to name.
    Failure (*read)(const Parameters& params, const SettingPlaces& places) = nullptr;
};

struct SettingRow {
    const char* key;
    KeyMatch match;
    SettingField field;
    // The value in force when no line sets the key, as the text after the
    // key on a line (read like one); nullptr: none (an empty path, an
    // absent number).
    const char* default_value;
    // The default as --help and the README name it, in brackets; nullptr:
    // `default_value` itself.
    const char* help_default;
    // How the report and the fingerprint show the value when it is the
    // default; nullptr: as any other value.
    const char* shown_default;
    // --help's description; a '\n' starts a continuation line.
    const char* help;
    bool in_report;
    bool in_fingerprint;  // the value changes the results file
    SettingCheck check;
    // With in_fingerprint: the fingerprint holds the row only when its value
    // is not its shown default, so that checkpoints made before the setting
    // existed still resume a run that leaves it at its default.
    bool fingerprinted_when_changed = false;
};

// In the order of --help, of the report and of the fingerprint.
const std::vector<SettingRow>& settings_table();

// The row whose key starts `line` (as its match demands), or nullptr.
const SettingRow* setting_row_of_line(const std::string& line);

// The row of `key`, or nullptr.
const SettingRow* setting_row(const std::string& key);

// Reads `value_part` (the text after the key) into the row's field.
void apply_setting_value(const SettingRow& row, const std::string& value_part, Parameters& params);

// The row's value as the report shows it: numbers in the stream's default
// format, the shown default for the default value.
std::string report_text(const SettingRow& row, const Parameters& params);

// The row's value as the checkpoint's fingerprint holds it: numbers as the
// shortest text that reads back exactly.
std::string fingerprint_text(const SettingRow& row, const Parameters& params);

// The rows with `in_report`, each as (key, report_text).
std::vector<std::pair<std::string, std::string>> report_settings(const Parameters& params);

// The same as the report shows them: a setting that none of `keys_set` (the
// keys a line of the parameter file or a flag set) names and that holds its
// default reads "not set", with what that default means.
std::vector<std::pair<std::string, std::string>> report_settings_shown(const Parameters& params,
                                                                       const std::vector<std::string>& keys_set);

// The rows with `in_fingerprint`, each as (key, fingerprint_text).
std::vector<std::pair<std::string, std::string>> fingerprint_settings(const Parameters& params);

// --help's list of the settings: one entry per row, "  KEY  help [default]".
std::string settings_help();

// "dim_epi, alpha, ... and report": every key, in the table's order.
std::string key_list();
