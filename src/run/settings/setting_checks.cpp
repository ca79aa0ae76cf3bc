/*
 * Refuses values that a run cannot use and writes notes on lines or filters that probably do not
 * do what was meant. Refusals come in two stages: a row's written check judges the raw text after
 * the key, and its read check judges the parsed parameters. Either may be absent from a row, and
 * the first refusal ends the search. Notes are returned as strings and rest on the same key lookup
 * as the parser, so a line that sets something gets none.
 */
#include "run/settings/setting_checks.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "base/text.h"
#include "run/settings/settings_table.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_word_char(char c) {
    return is_digit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The index counts from 0, the printed line from 1.
std::string line_place(size_t index, const std::string& file) {
    return "line " + std::to_string(index + 1) + " of " + file;
}

std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

Failure refuse_setting_value(const std::string& key, const std::string& value_part, const std::string& place) {
    const SettingRow* row = setting_row(key);
    // An unknown key and a row without a written check both pass.
    if (!row || !row->check.written) return std::nullopt;
    return row->check.written(value_part, place);
}

Failure refuse_setting_values(const std::vector<std::string>& lines, const std::string& file) {
    for (size_t k = 0; k < lines.size(); ++k) {
        const SettingRow* row = setting_row_of_line(lines[k]);
        if (!row) continue;
        // Only the key is cut off, so "maf 0.05" hands on " 0.05" with its blank, as the flags do.
        if (Failure refusal = refuse_setting_value(row->key, lines[k].substr(std::strlen(row->key)), line_place(k, file)))
            return refusal;
    }
    return std::nullopt;
}

Failure refuse_read_setting_values(const Parameters& params, const SettingPlaces& places) {
    for (const SettingRow& row : settings_table())
        if (row.check.read)
            if (Failure refusal = row.check.read(params, places)) return refusal;
    return std::nullopt;
}

int edit_distance(const std::string& a, const std::string& b) {
    const size_t n = a.size(), m = b.size();
    // d[i][j] is the distance between the first i letters of a and the first j of b. Row 0 and
    // column 0 are the cost of adding or removing every letter.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of neighbours costs one step from the cell two back on the diagonal: "mfa"
            // against "maf" gives d[1][1] + 1 = 1, where single-letter edits alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

std::vector<std::string> near_miss_key_notes(const std::vector<std::string>& lines, const std::string& file) {
    std::vector<std::string> notes;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        // The tests below run from the surest guess to the loosest, and each ends the line's turn,
        // so a line gets at most one note.
        if (setting_row_of_line(line)) continue;
        size_t begin = 0;
        while (begin < line.size() && is_blank(line[begin])) ++begin;
        size_t end = begin;
        while (end < line.size() && is_word_char(line[end])) ++end;
        const std::string word = line.substr(begin, end - begin);
        // A line such as "# maf: none" has no word at its start and is passed over, so comment
        // lines draw no note.
        if (word.empty()) continue;
        const std::string place = "Note: " + line_place(k, file) + ", " + quoted(line) + ", sets nothing: ";
        const SettingRow* indented = begin > 0 ? setting_row_of_line(line.substr(begin)) : nullptr;
        if (indented) {
            notes.push_back(place + "a key must start its line; write " + quoted(line.substr(begin)));
            continue;
        }
        const std::string lower = lower_case(word);
        // Leading blanks are dropped as well: "  MAF 0.05", which the test above misses, is
        // answered with "maf 0.05".
        if (lower != word && setting_row_of_line(lower + line.substr(end))) {
            notes.push_back(place + "keys are lower case; write " + quoted(lower + line.substr(end)));
            continue;
        }
        for (const SettingRow& row : settings_table()) {
            // The first row in table order at exactly one edit is suggested, and the search stops
            // there.
            if (edit_distance(lower, row.key) != 1) continue;
            notes.push_back(place + "did you mean " + row.key + "? The keys are " + key_list());
            break;
        }
    }
    return notes;
}

std::vector<std::string> filter_notes(const GenotypeData& data, int loci_read, const Parameters& params) {
    // Tests whether a filter was set, not its value, so maf 0 counts as a filter. Two loci already
    // make one pair, hence the limit of 2.
    if ((!params.maf && !params.geno) || data.locus_count >= 2) return {};
    std::ostringstream line;
    line << "Note: the filters (";
    if (params.maf) line << "maf " << *params.maf;
    if (params.maf && params.geno) line << ", ";
    if (params.geno) line << "geno " << *params.geno;
    line << ") keep " << data.locus_count << " of the " << loci_read
         << " loci, so there is no pair to scan and both tables stay empty";
    return {line.str()};
}
