#pragma once
// Small text pieces of the program's messages and lines.

#include <cstdint>
#include <string>
#include <string_view>

// The text between double quotes, as messages name files and values.
std::string quoted(const std::string& text);

bool ends_with(const std::string& text, const std::string& ending);

// The same with the letters of `text` taken in any case; `ending` is in
// lower case. A file copied from Windows may well be STUDY.BED.
bool ends_with_ignoring_case(const std::string& text, const std::string& ending);

// The shortest decimal text that reads back as exactly `value`.
std::string exact_number_text(double value);

// A whole number with a comma every three digits: "1,234,567", "-1,000".
std::string with_thousands(int64_t value);

// Calls `each(number, line)` for every line of `text`, numbered from 1,
// without its line end (LF or CR LF); a UTF-8 byte-order mark before the
// first line, which editors on Windows write, is not part of it. Stops when
// `each` returns false, and returns false then.
template <typename Each>
bool for_each_text_line(std::string_view text, Each each) {
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0, number = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!each(++number, line)) return false;
    }
    return true;
}
