// Fuzzes the CSV genotype reader through a real file. For any bytes it must
// return (no crash, hang or sanitizer report) and either refuse the file with
// one line, leaving the data set empty, or accept it; and it must accept
// exactly the files that a plain line-by-line model of the format accepts,
// with the same names, codes and classes. The target is built with a reader
// buffer of a few bytes, so that every field and line end also falls across
// a refill of the buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/csv_loader.h"
#include "fuzz_file.h"
#include "support/empty_data.h"
#include "support/failure_text.h"

namespace {

struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<int>> codes;  // loci per sample
    std::vector<int> classes;
    uint64_t trailing_fields = 0;  // fields with text after their number
    uint64_t first_trailing_line = 0;
    int first_trailing_column = 0;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(separator, at);
        if (next == std::string::npos) {
            parts.push_back(text.substr(at));
            return parts;
        }
        parts.push_back(text.substr(at, next - at));
        at = next + 1;
    }
}

bool is_space(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// Formatted extraction of an int: leading white space, an optional sign, at
// least one digit; the rest of the field ignored.
std::optional<int> field_value(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && is_space(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (field[i] - '0');
        if (value > (1ll << 31)) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

// Text other than white space after the number of a field that holds one.
bool has_trailing_text(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && is_space(field[i])) ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
    for (; i < field.size(); ++i)
        if (!is_space(field[i])) return true;
    return false;
}

std::optional<Table> model(const std::string& text) {
    std::vector<std::string> lines = split(text, '\n');
    // Every piece but the last ended with a line feed, and a CR before it is
    // not part of the line; the last piece is a line of its own only when
    // the file does not end with a line feed.
    const bool last_unterminated = !lines.back().empty();
    if (!last_unterminated) lines.pop_back();
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool terminated = i + 1 < lines.size() || !last_unterminated;
        if (terminated && !lines[i].empty() && lines[i].back() == '\r') lines[i].pop_back();
    }
    if (lines.empty() || lines[0].empty()) return std::nullopt;
    if (lines[0].find('\0') != std::string::npos) return std::nullopt;
    Table table;
    table.names = split(lines[0], ',');
    const size_t columns = table.names.size();
    // Names that the table for programs could not carry; the class column's
    // name is written nowhere.
    for (size_t c = 0; c + 1 < columns; ++c)
        if (table.names[c].find_first_of("\t\r\n") != std::string::npos) return std::nullopt;
    // Empty lines may only close the file.
    size_t end = lines.size();
    while (end > 1 && lines[end - 1].empty()) --end;
    for (size_t i = 1; i < end; ++i) {
        if (lines[i].empty()) return std::nullopt;
        const std::vector<std::string> fields = split(lines[i], ',');
        if (fields.size() != columns) return std::nullopt;
        std::vector<int> row;
        for (size_t c = 0; c < columns; ++c) {
            const std::optional<int> value = field_value(fields[c]);
            const int highest = c + 1 == columns ? 1 : 3;
            if (!value || *value < 0 || *value > highest) return std::nullopt;
            if (has_trailing_text(fields[c]) && table.trailing_fields++ == 0) {
                table.first_trailing_line = i + 1;
                table.first_trailing_column = static_cast<int>(c);
            }
            if (c + 1 < columns) row.push_back(*value);
            else table.classes.push_back(*value);
        }
        table.codes.push_back(row);
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("data.csv");
    file.set(data, size);
    GenotypeData loaded;
    std::string error;
    TrailingTextFields trailing;
    const bool ok = succeeded(parse_genotype_csv(file.path(), loaded, &trailing), error);
    const std::optional<Table> expected = model(std::string(reinterpret_cast<const char*>(data), size));

    if (!ok) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(is_empty_data(loaded));
        const std::string prefix = "Malformed data file \"" + file.path() + "\": ";
        FUZZ_CHECK(error.compare(0, prefix.size(), prefix) == 0);
        FUZZ_CHECK(error.size() > prefix.size());
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(expected);
    FUZZ_CHECK(error.empty());
    const Table& table = *expected;
    const int loci = static_cast<int>(table.names.size()) - 1;
    const int samples = static_cast<int>(table.codes.size());
    FUZZ_CHECK(loaded.column_count == loci + 1);
    FUZZ_CHECK(loaded.locus_count == loci);
    FUZZ_CHECK(loaded.sample_count == samples);
    FUZZ_CHECK(loaded.locus_names == table.names);
    FUZZ_CHECK(loaded.words_per_locus == (samples + 63) / 64);
    FUZZ_CHECK(loaded.planes.size() == static_cast<size_t>(loci) * 2 * loaded.words_per_locus);
    FUZZ_CHECK(loaded.class_plane.size() == static_cast<size_t>(loaded.words_per_locus));
    FUZZ_CHECK(loaded.classes.size() == static_cast<size_t>(samples));
    int totals[2] = {0, 0};
    for (int s = 0; s < samples; ++s) {
        const int label = table.classes[s];
        ++totals[label];
        FUZZ_CHECK(loaded.classes[s] == label);
        FUZZ_CHECK(((loaded.class_plane[s / 64] >> (s % 64)) & 1) == static_cast<uint64_t>(label));
        for (int c = 0; c < loci; ++c) FUZZ_CHECK(genotype_code(loaded, c, s) == table.codes[s][c]);
    }
    FUZZ_CHECK(loaded.class_totals[0] == totals[0] && loaded.class_totals[1] == totals[1]);
    FUZZ_CHECK(trailing.count == table.trailing_fields);
    if (trailing.count > 0) {
        FUZZ_CHECK(trailing.first_line == table.first_trailing_line);
        FUZZ_CHECK(trailing.first_column == table.first_trailing_column);
    }
    if (samples % 64 != 0) {
        // Padding must read as a missing call and as class 0.
        const uint64_t padding = ~uint64_t{0} << (samples % 64);
        for (int c = 0; c < loci; ++c)
            for (int bit = 0; bit < 2; ++bit)
                FUZZ_CHECK((locus_plane(loaded, c, bit)[loaded.words_per_locus - 1] & padding) == 0);
        FUZZ_CHECK((loaded.class_plane.back() & padding) == 0);
    }
    return 0;
}
