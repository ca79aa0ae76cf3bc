#pragma once
// Small text pieces of the program's messages and lines.

#include <cstdint>
#include <string>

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
