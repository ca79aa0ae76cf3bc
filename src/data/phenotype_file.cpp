/*
 * Turns the text of a case/control phenotype file into a table keyed by IID, or into one failure
 * that names the file and, for a bad line, its number. Reading the file and parsing its text are
 * separate steps, so text already in memory takes the same path as a file. Each line is split,
 * checked for its column count, its code turned into a label, and then entered. The first bad line
 * ends the parse, and every refusal empties the table, so a caller never sees a partly filled one.
 */
#include "data/phenotype_file.h"

#include <string_view>

#include "base/columns.h"
#include "base/regular_file.h"
#include "base/text.h"

namespace {

constexpr int MAX_COLUMNS = 4;

std::string at_line(const std::string& path, size_t line) {
    return "Malformed phenotype file \"" + path + "\": line " + std::to_string(line) + ": ";
}

// The label of a phenotype code, or false when it is none of them.
bool label_of(std::string_view code, PhenotypeCoding coding, int& label) {
    const bool zero_one = coding == PhenotypeCoding::zero_one;
    // Codes are compared as exact text, so "1.0" or "01" is refused. "0" is the code whose meaning
    // moves most: a control under zero_one, missing under one_two.
    if (code == (zero_one ? "0" : "1")) label = 0;
    else if (code == (zero_one ? "1" : "2")) label = 1;
    else if ((code == "0" && !zero_one) || code == "-9" || code == "NA") label = PHENOTYPE_MISSING;
    else return false;
    return true;
}

// Phenotype codes are short; a long one is cut in the message, which must
// stay one readable line.
std::string shown(std::string_view text) {
    constexpr size_t SHOWN = 40;
    std::string out;
    // Bytes are taken as unsigned so that the shift below gives an index of 0 to 15; byte 0xC3
    // comes out as \xc3. The limit counts input bytes, so 40 unprintable ones give 160 characters.
    for (unsigned char ch : text.substr(0, SHOWN)) {
        if (ch >= 0x20 && ch < 0x7f) {
            out += static_cast<char>(ch);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    if (text.size() > SHOWN) out += "...";
    return out;
}

// The message is a by-value argument, complete before the table is cleared, so a caller may build
// it from an entry of that table.
Failure fail(PhenotypeTable& table, ErrorKind kind, std::string message) {
    table.clear();
    return Error{kind, std::move(message)};
}

}  // namespace

std::string phenotype_codes_text(PhenotypeCoding coding) {
    return coding == PhenotypeCoding::zero_one ? "0 (control), 1 (case) or missing (-9, NA)"
                                               : "1 (control), 2 (case) or missing (0, -9, NA)";
}

Failure parse_phenotype_text(const std::string& path, const std::string& text, PhenotypeTable& table,
                             PhenotypeCoding coding) {
    table.clear();
    if (text.find('\0') != std::string::npos)
        return fail(table, ErrorKind::malformed_input, "Malformed phenotype file \"" + path + "\": not a text file (it holds a NUL byte)");
    bool first_line = true;
    Failure failure;
    for_each_text_line(text, [&](size_t line, std::string_view rest) {
        std::string_view columns[MAX_COLUMNS];
        const int count = split_columns(rest, columns, MAX_COLUMNS);
        if (count == 0) return true;
        // PLINK 1 writes the header as FID IID ..., PLINK 2 as #FID IID ....
        const bool header = first_line && (columns[0] == "FID" || columns[0] == "#FID");
        // Cleared only by a line that has columns, so a header may follow blank lines. A later
        // line starting with "FID" is read as data.
        first_line = false;
        if (header) return true;
        if (count != 3 && count != 4) {
            failure = fail(table, ErrorKind::malformed_input,
                           at_line(path, line) + std::to_string(count) + (count == 1 ? " column" : " columns") +
                               ", but a phenotype line has 3 (FID, IID, phenotype) or 4 (FID, IID, phenotype, sex)");
            return false;
        }
        int label = PHENOTYPE_MISSING;
        if (!label_of(columns[2], coding, label)) {
            failure = fail(table, ErrorKind::malformed_input,
                           at_line(path, line) + "phenotype \"" + shown(columns[2]) + "\" is not " +
                               phenotype_codes_text(coding));
            return false;
        }
        // The sex column never causes a refusal; with three columns the sex is unknown.
        const Sex sex = count == 4 ? sex_of_code(columns[3]) : Sex::unknown;
        // The FID is not part of the key, so one IID in two families counts as a duplicate. The
        // key is a copy, as the table outlives the text.
        const auto [entry, added] = table.emplace(std::string(columns[1]), PhenotypeEntry{label, line, sex});
        // On a duplicate, emplace leaves the earlier entry in place, so its line number is the one
        // reported.
        if (!added) {
            failure = fail(table, ErrorKind::inconsistent_input,
                           at_line(path, line) + "sample \"" + shown(columns[1]) + "\" is also on line " +
                               std::to_string(entry->second.line));
            return false;
        }
        return true;
    });
    return failure;
}

Failure read_phenotype_file(const std::string& path, PhenotypeTable& table, PhenotypeCoding coding) {
    table.clear();
    std::string text;
    switch (read_whole_file(path, text)) {
        case WholeRead::cannot_open: return fail(table, ErrorKind::io, "Cannot open the phenotype file " + quoted(path));
        case WholeRead::cannot_read: return fail(table, ErrorKind::io, "Cannot read the phenotype file " + quoted(path));
        case WholeRead::read: break;
    }
    return parse_phenotype_text(path, text, table, coding);
}
