#include "run/settings/settings_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/checkpoint/checkpoint_file.h"
#include "run/settings/usage.h"

namespace {

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" `");
    const size_t end = text.find_last_not_of(" `");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) out.push_back(trimmed(cell));
    return out;
}

std::string readme() {
    std::ifstream in(std::string(EPIFRONT_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's table of settings: its rows as (setting, default).
std::vector<std::pair<std::string, std::string>> readme_settings() {
    std::stringstream text(readme());
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    while (std::getline(text, line) && line != "| setting | meaning | default |") {
    }
    std::getline(text, line);  // the rule under the head
    while (std::getline(text, line) && !line.empty() && line[0] == '|') {
        const std::vector<std::string> row = cells(line);
        rows.emplace_back(row.front(), row.back());
    }
    return rows;
}

TEST(SettingsTable, TheReadmeTableHasEveryKeyInOrderWithItsDefault) {
    const std::vector<std::pair<std::string, std::string>> documented = readme_settings();
    ASSERT_EQ(documented.size(), settings_table().size());
    for (size_t k = 0; k < documented.size(); ++k) {
        const SettingRow& row = settings_table()[k];
        EXPECT_EQ(documented[k].first, row.key);
        EXPECT_EQ(documented[k].second, row.help_default ? row.help_default : row.default_value) << row.key;
    }
}

// The README names the keys that must end where a word ends.
TEST(SettingsTable, TheReadmeNamesExactlyTheWholeWordKeys) {
    std::string expected;
    std::vector<std::string> words;
    for (const SettingRow& row : settings_table())
        if (row.match == KeyMatch::word) words.push_back("`" + std::string(row.key) + "`");
    for (size_t k = 0; k < words.size(); ++k)
        expected += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
    EXPECT_NE(readme().find("The names " + expected + " must also end there"), std::string::npos) << expected;
}

// Whatever follows a key, its line is that key's and no other's, and a line
// that only starts like a whole-word key is nobody's.
TEST(SettingsTable, EachKeyMatchesItsOwnRowOnly) {
    for (const SettingRow& row : settings_table()) {
        for (const char* after : {"", " 1", "=1", "\t1", "1", "_x 1", "X 1"}) {
            const std::string line = row.key + std::string(after);
            const SettingRow* found = setting_row_of_line(line);
            const bool word_goes_on = row.match == KeyMatch::word && (after[0] == '_' || after[0] == 'X');
            EXPECT_EQ(found, word_goes_on ? nullptr : &row) << '"' << line << '"';
        }
        const SettingRow* longer = setting_row_of_line(row.key + std::string("s 1"));
        EXPECT_EQ(longer, row.match == KeyMatch::prefix ? &row : nullptr) << row.key;
        EXPECT_EQ(setting_row(row.key), &row);
        EXPECT_EQ(setting_row_of_line(std::string(" ") + row.key + " 1"), nullptr) << row.key;
    }
}

// --help lists every key once, in the table's order, each with its default.
TEST(SettingsTable, HelpListsEveryKeyInOrder) {
    const std::string help = usage_text();
    size_t from = help.find("Settings (default in brackets):");
    ASSERT_NE(from, std::string::npos);
    for (const SettingRow& row : settings_table()) {
        const size_t at = help.find("\n  " + std::string(row.key) + " ", from);
        ASSERT_NE(at, std::string::npos) << row.key;
        const std::string shown = std::string("[") + (row.help_default ? row.help_default : row.default_value) + "]";
        size_t next_entry = at + 1;
        while ((next_entry = help.find("\n  ", next_entry + 1)) != std::string::npos && help[next_entry + 3] == ' ') {
        }
        EXPECT_NE(help.substr(at, next_entry - at).find(shown), std::string::npos) << row.key;
        from = at + 1;
    }
    std::stringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A fresh record holds what each row's default value reads as.
TEST(SettingsTable, DefaultsAreTheRowsDefaultValues) {
    const Parameters defaults;
    for (const SettingRow& row : settings_table()) {
        if (!row.default_value) continue;
        Parameters set;
        apply_setting_value(row, "999", set);
        EXPECT_NE(report_text(row, set), report_text(row, defaults)) << row.key;
        apply_setting_value(row, row.default_value, set);
        EXPECT_EQ(report_text(row, set), report_text(row, defaults)) << row.key;
    }
    EXPECT_EQ(defaults.dim_epi, 2);
    EXPECT_EQ(defaults.progress, 50);
    EXPECT_FALSE(defaults.maf.has_value());
}

// The report shows every row with `in_report`, in order; the fingerprint
// holds the others that change the results and nothing else, so that a
// change of any other setting resumes the same checkpoint.
TEST(SettingsTable, ReportAndFingerprintFollowTheirColumns) {
    Parameters params;
    std::vector<std::string> shown, printed;
    for (const auto& setting : report_settings(params)) shown.push_back(setting.first);
    for (const auto& setting : fingerprint_settings(params)) printed.push_back(setting.first);
    std::vector<std::string> in_report, in_fingerprint;
    for (const SettingRow& row : settings_table()) {
        if (row.in_report) in_report.push_back(row.key);
        // At its default a row fingerprinted when changed is left out.
        if (row.in_fingerprint && !row.fingerprinted_when_changed) in_fingerprint.push_back(row.key);
    }
    EXPECT_EQ(shown, in_report);
    EXPECT_EQ(printed, in_fingerprint);

    const GenotypeData data;
    const CheckpointIdentity base = checkpoint_identity(data, params);
    for (const SettingRow& row : settings_table()) {
        Parameters changed;
        apply_setting_value(row, "7", changed);
        const bool differs = checkpoint_identity(data, changed).settings != base.settings;
        EXPECT_EQ(differs, row.in_fingerprint) << row.key;
    }
}

// What the report and the fingerprint show for values at and off their
// defaults.
TEST(SettingsTable, ValuesAsTheReportAndTheFingerprintShowThem) {
    const struct {
        const char* line;
        const char* key;
        const char* report;
        const char* fingerprint;
    } cases[] = {
        {"", "threads", "0 (every hardware thread)", "0 (every hardware thread)"},
        {"threads 0", "threads", "0 (every hardware thread)", "0 (every hardware thread)"},
        {"threads 8", "threads", "8", "8"},
        {"", "aic_missing", "keep", "keep"},
        {"aic_missing", "aic_missing", "keep", "keep"},
        {"aic_missing drop", "aic_missing", "drop", "drop"},
        {"", "maf", "no filter", "no filter"},
        {"maf 0.05", "maf", "0.05", "0.05"},
        {"alpha 0.1", "alpha", "0.1", "0.1"},
        {"alpha 0.123456789", "alpha", "0.123457", "0.123456789"},
        {"", "outfile", "", ""},
        {"outfile r.txt", "outfile", "r.txt", "r.txt"},
        {"dim_epi 3", "dim_epi", "3", "3"},
    };
    for (const auto& c : cases) {
        Parameters params;
        apply_parameter_line(c.line, params);
        const SettingRow& row = *setting_row(c.key);
        EXPECT_EQ(report_text(row, params), c.report) << c.line;
        EXPECT_EQ(fingerprint_text(row, params), c.fingerprint) << c.line;
    }
}

TEST(SettingsTable, KeyListNamesEveryKey) {
    const std::string list = key_list();
    EXPECT_EQ(list.rfind("dim_epi, alpha, ", 0), 0u) << list;
    for (const SettingRow& row : settings_table()) EXPECT_NE(list.find(row.key), std::string::npos) << row.key;
    EXPECT_NE(list.find(" and " + std::string(settings_table().back().key)), std::string::npos) << list;
}

// A setting is "not set" when no line or flag named it and it holds its
// default; one that was named, or that holds another value, shows its value.
TEST(SettingsTable, SettingsThatNothingSetReadNotSetWithTheirDefault) {
    Parameters params;
    params.alpha = 0.05;   // named by a line
    params.threads = 4;    // not the default, whatever named it
    params.report = "r.html";
    const std::vector<std::string> keys_set = {"alpha", "report", "progress"};  // progress named with its default value
    const std::vector<std::pair<std::string, std::string>> settings = report_settings_shown(params, keys_set);
    const auto shown = [&](const std::string& key) {
        for (const auto& setting : settings)
            if (setting.first == key) return setting.second;
        return std::string("(absent)");
    };
    EXPECT_EQ(shown("alpha"), "0.05");
    EXPECT_EQ(shown("threads"), "4");
    EXPECT_EQ(shown("progress"), "50");
    EXPECT_EQ(shown("report"), "r.html");
    EXPECT_EQ(shown("dim_epi"), "not set (default: 2)");
    EXPECT_EQ(shown("maf"), "not set (default: no filter)");
    EXPECT_EQ(shown("tsv"), "not set (default: none)");
    EXPECT_EQ(shown("aic_missing"), "not set (default: keep)");
}

}  // namespace
