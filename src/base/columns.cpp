/*
 * Walks the line once, skipping separators and taking columns in turn. The stored views point into
 * the caller's text, which must outlive them.
 */
#include "base/columns.h"

namespace {

inline bool is_separator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int split_columns(std::string_view line, std::string_view* columns, int capacity) {
    int count = 0;
    size_t p = 0;
    while (true) {
        while (p < line.size() && is_separator(line[p])) ++p;
        if (p == line.size()) return count;
        const size_t begin = p;
        while (p < line.size() && !is_separator(line[p])) ++p;
        // With capacity 2, "a b c" stores a and b and returns 3.
        if (count < capacity) columns[count] = line.substr(begin, p - begin);
        ++count;
    }
}
