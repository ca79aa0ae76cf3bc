#include "data/phenotype_file.h"

#include <string_view>

#include "base/columns.h"
#include "base/regular_file.h"
#include "base/text.h"

namespace {

constexpr int COLUMNS = 3;

std::string at_line(const std::string& path, size_t line) {
    return "Malformed phenotype file \"" + path + "\": line " + std::to_string(line) + ": ";
}

// The label of a phenotype code, or false when it is none of them.
bool label_of(std::string_view code, int& label) {
    if (code == "1") label = 0;
    else if (code == "2") label = 1;
    else if (code == "0" || code == "-9" || code == "NA") label = PHENOTYPE_MISSING;
    else return false;
    return true;
}

// Phenotype codes are short; a long one is cut in the message, which must
// stay one readable line.
std::string shown(std::string_view text) {
    constexpr size_t SHOWN = 40;
    std::string out;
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

bool fail(PhenotypeTable& table, std::string& error, std::string message) {
    table.clear();
    error = std::move(message);
    return false;
}

}  // namespace

bool parse_phenotype_text(const std::string& path, const std::string& text, PhenotypeTable& table,
                          std::string& error) {
    table.clear();
    if (text.find('\0') != std::string::npos)
        return fail(table, error, "Malformed phenotype file \"" + path + "\": not a text file (it holds a NUL byte)");
    size_t line = 0, at = 0;
    // Editors on Windows put a byte-order mark before UTF-8 text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    bool first_line = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view rest(text.data() + at, end - at);
        at = end + 1;
        ++line;
        if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
        std::string_view columns[COLUMNS];
        const int count = split_columns(rest, columns, COLUMNS);
        if (count == 0) continue;
        // PLINK 1 writes the header as FID IID ..., PLINK 2 as #FID IID ....
        const bool header = first_line && (columns[0] == "FID" || columns[0] == "#FID");
        first_line = false;
        if (header) continue;
        if (count != COLUMNS)
            return fail(table, error,
                        at_line(path, line) + std::to_string(count) + (count == 1 ? " column" : " columns") +
                            ", but a phenotype line has 3 (FID, IID, phenotype)");
        int label = PHENOTYPE_MISSING;
        if (!label_of(columns[2], label))
            return fail(table, error,
                        at_line(path, line) + "phenotype \"" + shown(columns[2]) +
                            "\" is not 1 (control), 2 (case) or missing (0, -9, NA)");
        const auto [entry, added] = table.emplace(std::string(columns[1]), PhenotypeEntry{label, line});
        if (!added)
            return fail(table, error,
                        at_line(path, line) + "sample \"" + shown(columns[1]) + "\" is also on line " +
                            std::to_string(entry->second.line));
    }
    return true;
}

bool read_phenotype_file(const std::string& path, PhenotypeTable& table, std::string& error) {
    table.clear();
    std::string text;
    switch (read_whole_file(path, text)) {
        case WholeRead::cannot_open: return fail(table, error, "Cannot open the phenotype file " + quoted(path));
        case WholeRead::cannot_read: return fail(table, error, "Cannot read the phenotype file " + quoted(path));
        case WholeRead::read: break;
    }
    return parse_phenotype_text(path, text, table, error);
}
