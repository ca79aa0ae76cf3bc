/*
 * Builds and compares the short strings that messages and file-name checks use.
 */
#include "base/text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

bool ends_with(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool ends_with_ignoring_case(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    const size_t start = text.size() - ending.size();
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[start + i])) != ending[i]) return false;
    return true;
}

std::string with_thousands(int64_t value) {
    std::string digits = std::to_string(value);
    // Stops before the first digit or the sign: "-1000" gets its comma at 2, while "-100" starts
    // at 1 and gets none.
    for (int at = static_cast<int>(digits.size()) - 3; at > (value < 0 ? 1 : 0); at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string exact_number_text(double value) {
    char text[64];
    // 17 significant digits suffice for any finite double; 0.1 already reads back at 15, and %g
    // drops the trailing zeros.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}
