/*
 * Turns each row of the settings table into a DocumentedSetting, in table order, with its help
 * text, its default and the kind of value it takes. The kind follows from the type of the
 * Parameters member that the row points to.
 */
#include "run/documented_settings.h"

#include <variant>

#include "run/settings_table.h"

namespace {

// --help's description, its continuation lines joined.
std::string one_paragraph(const char* help) {
    std::string text = help;
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

std::vector<DocumentedSetting> documented_settings() {
    std::vector<DocumentedSetting> settings;
    for (const SettingRow& row : settings_table()) {
        DocumentedSetting setting;
        setting.key = row.key;
        setting.help = one_paragraph(row.help);
        // The default worded for help comes before the table's own value; "none" is left for a row
        // with neither.
        setting.default_text = row.help_default ? row.help_default : row.default_value ? row.default_value : "none";
        if (std::holds_alternative<int Parameters::*>(row.field)) {
            setting.value = "N";
        } else if (std::holds_alternative<std::string Parameters::*>(row.field)) {
            // The one setting that takes words rather than a path.
            if (setting.key == "aic_missing") {
                setting.value = "keep|drop";
                setting.words = {"keep", "drop"};
            } else {
                setting.value = "PATH";
                setting.path = true;
            }
        } else {
            // Reached by a field that is neither an int nor a string.
            setting.value = "NUMBER";
        }
        settings.push_back(setting);
    }
    return settings;
}
