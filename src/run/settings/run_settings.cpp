/*
 * Merges a parameter file and the command line's flags into one RunSettings. The file's values go
 * in first and the flags after them, through the same settings table, so a flag wins over a line
 * with its key. Beside the values it records which keys were set and where, so that messages can
 * speak of the right flag or line. The remaining functions look a key up in that table to classify
 * or check a value, or walk the table to write the parameters out as lines.
 */
#include "run/settings/run_settings.h"

#include <optional>
#include <variant>

#include "base/text.h"
#include "run/settings/setting_checks.h"
#include "run/settings/settings_table.h"

Failure read_run_settings(const CommandLine& line, RunSettings& settings) {
    // Starts from the defaults, so nothing of an earlier call survives in the caller's object.
    settings = RunSettings();
    // As PLINK users expect, flags are the whole run: the folder's
    // parameters.txt is read only without arguments, or when --params names
    // a file (which must then be there).
    const bool read_file = !line.flags_given || line.params_named;
    // Failing to open the file ends the run's setup only when --params named it; otherwise the
    // defaults stand and the message is kept for the caller to print.
    if (read_file && !read_parameters(line.params_file, settings.params, &settings.facts)) {
        if (line.params_named) return Error{ErrorKind::io, unopened_parameter_file_line(line.params_file)};
        settings.unopened_line = unopened_parameter_file_line(line.params_file);
    }
    settings.places.method_run = !line.flags_given;
    if (settings.facts.opened) settings.places.file = settings.facts.path;
    for (size_t k = 0; k < settings.facts.lines.size(); ++k)
        if (const SettingRow* row = setting_row_of_line(settings.facts.lines[k])) {
            settings.keys_set.push_back(row->key);
            settings.places.last_set[row->key] = SettingPlace{settings.facts.path, static_cast<int>(k + 1), ""};
        }
    for (const SettingFlag& flag : line.settings) {
        settings.keys_set.push_back(flag.key);
        settings.places.last_set[flag.key] = SettingPlace{"", 0, flag.flag.empty() ? "--" + flag.key : flag.flag};
        const SettingRow* row = setting_row(flag.key);
        // The command line reader takes only the table's keys.
        if (!row) continue;
        // The value read as it is on the line "KEY VALUE".
        apply_setting_value(*row, " " + flag.value, settings.params);
        // A path given by a flag is not a misspelt key of the file.
        if (flag.key == "infile") settings.facts.infile_line = true;
        if (flag.key == "outfile") settings.facts.outfile_line = true;
    }
    return std::nullopt;
}

Failure refuse_flag_setting_values(const CommandLine& line) {
    // The blank before the value gives the check the same text as a line "KEY VALUE" would after
    // its key.
    for (const SettingFlag& flag : line.settings)
        if (Failure refusal = refuse_setting_value(flag.key, " " + flag.value, "the command line (--" + flag.key + ")"))
            return refusal;
    return std::nullopt;
}

std::string fewer_threads_hint(const CommandLine& line) {
    bool threads_flag = false;
    for (const SettingFlag& flag : line.settings) threads_flag = threads_flag || flag.key == "threads";
    // With flags and no --params no parameter file was read, so there is no line to point to. A
    // --threads flag overrides the file, so changing the file would not help then.
    if (threads_flag || (line.flags_given && !line.params_named)) return "give --threads 1 (or a few)";
    return "set threads 1 (or a few) in " + line.params_file;
}

SettingValue setting_value_of(const std::string& key) {
    const SettingRow* row = setting_row(key);
    if (!row) return SettingValue::unknown;
    // Plain and optional doubles both come out as real.
    if (std::holds_alternative<std::string Parameters::*>(row->field)) return SettingValue::word;
    return std::holds_alternative<int Parameters::*>(row->field) ? SettingValue::integer : SettingValue::real;
}

// Passes the same arguments as refuse_flag_setting_values; change the two together, or they may
// disagree about a value.
bool setting_check_refuses(const std::string& key, const std::string& value) {
    return refuse_setting_value(key, " " + value, "the command line (--" + key + ")").has_value();
}

std::vector<std::string> settings_lines(const Parameters& params) {
    using P = Parameters;
    std::vector<std::string> lines;
    for (const SettingRow& row : settings_table()) {
        // One overload for each type of field that a row can point to; a new type in the table
        // needs its own here, or std::visit does not compile. nullopt means not set, which numbers
        // without an optional cannot be: threads at 0 is still written as "threads 0".
        struct Text {
            const Parameters& params;
            std::optional<std::string> operator()(int P::*field) const { return std::to_string(params.*field); }
            std::optional<std::string> operator()(double P::*field) const {
                return exact_number_text(params.*field);
            }
            std::optional<std::string> operator()(std::optional<double> P::*field) const {
                if (!(params.*field)) return std::nullopt;
                return exact_number_text(*(params.*field));
            }
            std::optional<std::string> operator()(std::string P::*field) const {
                if ((params.*field).empty()) return std::nullopt;
                return params.*field;
            }
        };
        const std::optional<std::string> value = std::visit(Text{params}, row.field);
        if (value) lines.push_back(std::string(row.key) + " " + *value);
        else lines.push_back(std::string("# ") + row.key + ": " + (row.help_default ? row.help_default : "none"));
    }
    return lines;
}
