#include "run/parameters.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/regular_file.h"

namespace {

// Lines are read in pieces of at most this many characters; every piece after
// the first of a long line is taken as a line of its own.
constexpr size_t LINE_PIECE = 999;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Position of the first decimal digit at or after `from`, or npos.
size_t first_digit(const std::string& text, size_t from) {
    for (size_t i = from; i < text.size(); ++i)
        if (is_digit(text[i])) return i;
    return std::string::npos;
}

// Integer from the first digit after the key; 0 when there is none. Values
// beyond the int range saturate, so that no large number wraps round to a
// supported order.
int read_integer(const std::string& text, size_t from) {
    const size_t at = first_digit(text, from);
    if (at == std::string::npos) return 0;
    long long value = 0;
    for (size_t i = at; i < text.size() && is_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// Decimal floating-point number from the first digit after the key: digits,
// an optional point and fraction, an optional exponent; 0.0 when there is none.
double read_real(const std::string& text, size_t from) {
    const size_t at = first_digit(text, from);
    if (at == std::string::npos) return 0.0;
    size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && is_digit(text[end])) ++end;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && is_digit(text[exponent])) {
            end = exponent;
            while (end < text.size() && is_digit(text[end])) ++end;
        }
    }
    const std::string number = text.substr(at, end - at);
    return std::strtod(number.c_str(), nullptr);
}

// Path after the key: blanks and tabs skipped, then up to the next blank, tab,
// double quote or line feed; an opening double quote is dropped.
std::string read_path(const std::string& text, size_t from) {
    size_t begin = from;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    if (begin >= text.size()) return std::string();
    size_t end = begin + 1;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"' && text[end] != '\n')
        ++end;
    if (text[begin] == '"') ++begin;
    return text.substr(begin, end - begin);
}

bool starts_with(const std::string& text, const char* key) {
    return text.compare(0, std::strlen(key), key) == 0;
}

// The key, not followed by a letter or an underscore.
bool starts_with_word(const std::string& text, const char* key) {
    if (!starts_with(text, key)) return false;
    const size_t after = std::strlen(key);
    if (after == text.size()) return true;
    const char next = text[after];
    return next != '_' && !(next >= 'a' && next <= 'z') && !(next >= 'A' && next <= 'Z');
}

}  // namespace

void apply_parameter_line(const std::string& line, Parameters& params) {
    if (starts_with(line, "dim_epi")) params.dim_epi = read_integer(line, 7);
    else if (starts_with(line, "outfile")) params.outfile = read_path(line, 7);
    else if (starts_with(line, "threads")) params.threads = read_integer(line, 7);
    else if (starts_with(line, "infile")) params.infile = read_path(line, 6);
    else if (starts_with(line, "alpha")) params.alpha = read_real(line, 5);
    else if (starts_with(line, "tsv")) params.tsv = read_path(line, 3);
    else if (starts_with(line, "aic_missing")) params.aic_missing = read_path(line, 11);
    else if (starts_with(line, "progress")) params.progress = read_integer(line, 8);
    else if (starts_with(line, "checkpoint")) params.checkpoint = read_path(line, 10);
    // The data settings. Their keys must end where a word would: files
    // written before them may hold lines such as "genotypes from chip 2",
    // which must not start filtering.
    else if (starts_with_word(line, "phenotypes")) params.phenotypes = read_path(line, 10);
    else if (starts_with_word(line, "maf")) params.maf = read_real(line, 3);
    else if (starts_with_word(line, "geno")) params.geno = read_real(line, 4);
    // Likewise "reported by ..." must not write a report to "ed".
    else if (starts_with_word(line, "report")) params.report = read_path(line, 6);
}

bool read_parameters(const std::string& path, Parameters& params, ParameterFileFacts* facts) {
    RegularFile regular;
    if (regular.open(path) != RegularFile::OPENED) return false;
    FILE* file = ::fdopen(regular.fd(), "r");
    if (!file) return false;
    regular.release();
    ParameterFileFacts seen;
    seen.opened = true;
    char buffer[LINE_PIECE + 1];
    while (std::fgets(buffer, sizeof buffer, file)) {
        // Text stops at a NUL byte, as it does for any C string.
        std::string piece(buffer);
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        }
        apply_parameter_line(piece, params);
        seen.infile_line = seen.infile_line || starts_with(piece, "infile");
        seen.outfile_line = seen.outfile_line || starts_with(piece, "outfile");
    }
    std::fclose(file);
    if (facts) *facts = seen;
    return true;
}

std::string unopened_parameter_file_line(const std::string& path) {
    return "Cannot open the parameter file \"" + path + "\"";
}
