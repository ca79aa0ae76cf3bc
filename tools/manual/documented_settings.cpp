/*
 * Turns the program's settings table into the descriptions that the man page and the completion
 * script are built from. documented_settings() walks the table once and makes one
 * DocumentedSetting per row, keeping the table's order. The type of member pointer in a row's
 * field decides the placeholder shown for its value. For a string field the help text decides
 * further, between a list of words and a file name.
 */
#include "manual/documented_settings.h"

#include <variant>

#include "run/settings/settings_table.h"

namespace {

// --help's description, its continuation lines joined.
std::string one_paragraph(const char* help) {
    std::string text = help;
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The words that a setting of words takes are those its help explains, each
// opening a part of it: "keep: ...; drop: ...".
std::vector<std::string> explained_words(const char* help) {
    std::vector<std::string> words;
    std::string part;
    // The added semicolon closes the last part, so that it too reaches the check below; without it
    // "keep: a; drop: b" would yield only keep.
    const std::string text = std::string(help) + ";";
    for (const char c : text) {
        if (c != ';' && c != '\n') {
            part += c;
            continue;
        }
        size_t begin = part.find_first_not_of(' ');
        size_t end = begin;
        // Lower case, or capitals as a FORMAT field is named (DS, GP).
        while (end < part.size() && ((part[end] >= 'a' && part[end] <= 'z') || (part[end] >= 'A' && part[end] <= 'Z')))
            ++end;
        // The colon must directly follow the part's first run of letters: "keep: x" gives keep,
        // while "see file: x" gives nothing.
        if (begin != std::string::npos && end > begin && end < part.size() && part[end] == ':')
            words.push_back(part.substr(begin, end - begin));
        part.clear();
    }
    return words;
}

}  // namespace

std::vector<DocumentedSetting> documented_settings() {
    std::vector<DocumentedSetting> settings;
    for (const SettingRow& row : settings_table()) {
        DocumentedSetting setting;
        setting.key = row.key;
        setting.help = one_paragraph(row.help);
        // A default worded for the help wins over the table's raw value; "none" stands only where
        // the row has neither.
        setting.default_text = row.help_default ? row.help_default : row.default_value ? row.default_value : "none";
        if (std::holds_alternative<int Parameters::*>(row.field)) {
            setting.value = "N";
        } else if (std::holds_alternative<std::string Parameters::*>(row.field)) {
            setting.words = explained_words(row.help);
            // Without a "word:" part in its help, a string setting counts as a file name, so
            // rewording a help text can change how its flag is completed.
            if (setting.words.empty()) {
                setting.value = "PATH";
                setting.path = true;
            } else {
                for (const std::string& word : setting.words)
                    setting.value += (setting.value.empty() ? "" : "|") + word;
            }
        } else {
            setting.value = "NUMBER";
        }
        settings.push_back(setting);
    }
    return settings;
}
