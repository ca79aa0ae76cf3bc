#include "run/settings/parameters.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/regular_file.h"
#include "run/settings/settings_table.h"

namespace {

// Lines are read in pieces of at most this many characters; every piece after
// the first of a long line is taken as a line of its own.
constexpr size_t LINE_PIECE = 999;

bool starts_with(const std::string& text, const char* key) {
    return text.compare(0, std::strlen(key), key) == 0;
}

}  // namespace

void apply_parameter_line(const std::string& line, Parameters& params) {
    if (const SettingRow* row = setting_row_of_line(line))
        apply_setting_value(*row, line.substr(std::strlen(row->key)), params);
}

bool read_parameters(const std::string& path, Parameters& params, ParameterFileContent* facts) {
    RegularFile regular;
    if (regular.open(path) != RegularFile::Outcome::opened) return false;
    FILE* file = ::fdopen(regular.fd(), "r");
    if (!file) return false;
    regular.release();
    ParameterFileContent seen;
    seen.opened = true;
    seen.path = path;
    char buffer[LINE_PIECE + 1];
    while (std::fgets(buffer, sizeof buffer, file)) {
        // Text stops at a NUL byte, as it does for any C string.
        std::string piece(buffer);
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        }
        apply_parameter_line(piece, params);
        seen.lines.push_back(piece);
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
