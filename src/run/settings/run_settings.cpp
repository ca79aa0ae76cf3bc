#include "run/settings/run_settings.h"

#include <optional>
#include <variant>

#include "base/text.h"
#include "run/settings/setting_checks.h"
#include "run/settings/settings_table.h"

PhaseOutcome read_run_settings(const CommandLine& line, RunSettings& settings) {
    settings = RunSettings();
    if (!read_parameters(line.params_file, settings.params, &settings.facts)) {
        // A file named on the command line must be there; ./parameters.txt
        // is not needed when flags give the settings.
        if (line.params_named) return RunFailure{unopened_parameter_file_line(line.params_file)};
        if (!line.flags_given) settings.unopened_line = unopened_parameter_file_line(line.params_file);
    } else if (line.flags_given && !line.params_named) {
        settings.notes.push_back("Note: " + line.params_file +
                                 " in this folder was read as well; the flags override its lines");
    }
    for (const std::string& file_line : settings.facts.lines)
        if (const SettingRow* row = setting_row_of_line(file_line)) settings.keys_set.push_back(row->key);
    for (const SettingFlag& flag : line.settings) {
        settings.keys_set.push_back(flag.key);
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

PhaseOutcome refuse_flag_setting_values(const CommandLine& line) {
    for (const SettingFlag& flag : line.settings)
        if (PhaseOutcome refusal = refuse_setting_value(flag.key, " " + flag.value, "the command line (--" + flag.key + ")"))
            return refusal;
    return std::nullopt;
}

SettingValue setting_value_of(const std::string& key) {
    const SettingRow* row = setting_row(key);
    if (!row) return SettingValue::unknown;
    return std::holds_alternative<std::string Parameters::*>(row->field) ? SettingValue::word : SettingValue::number;
}

std::vector<std::string> settings_lines(const Parameters& params) {
    using P = Parameters;
    std::vector<std::string> lines;
    for (const SettingRow& row : settings_table()) {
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
