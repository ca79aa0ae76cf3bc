#pragma once
// Locus names are written as they stand in the results file and the report,
// and in the table for programs quoted when they hold a double quote. A tab
// or a line break in a name would cut the rows of the results file, which is
// for a person, and no quoting carries a CR back through R's read.delim (it
// turns one inside a quoted field into a LF). No VCF ID or .bim variant ID
// holds one (both formats split at white space): only a mistaken CSV header
// can. So such a name is refused where it is read, with the file and the
// place. A double quote, which a VCF ID may hold, is kept.

#include <string>
#include <string_view>

// "" for a name that every output carries, otherwise what is wrong with it,
// as a phrase that follows the name ("holds a tab").
inline std::string locus_name_problem(std::string_view name) {
    for (const char ch : name) {
        if (ch == '\t') return "holds a tab";
        if (ch == '\r') return "holds a carriage return";
        if (ch == '\n') return "holds a line feed";
    }
    return std::string();
}

// The name for a one-line message: bytes that do not print as \xNN.
inline std::string printable_name(std::string_view name) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : name) {
        const unsigned char ch = static_cast<unsigned char>(c);
        if (ch >= 0x20 && ch < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// The phrase that ends the refusal of such a name.
inline const char* LOCUS_NAME_RULE = "locus names may not hold tabs or line breaks";
