#pragma once
// Small pieces shared by the renderers of the HTML report: escaping, and the
// ways numbers are written in text and in SVG coordinates.

#include <cstdint>
#include <string>

// Text made safe for an HTML text node or a double-quoted attribute: & < > "
// and ' become character references; everything else is kept as it is.
std::string html_escape(const std::string& text);

// A score as the results file writes it: the stream's default format, six
// significant digits ("1376.11", "6.57308e-12", "nan", "inf").
std::string format_number(double value);

// A coordinate in an SVG drawing: one decimal, no exponent.
std::string svg_number(double value);

// A count and its noun: "1 pair", "2 pairs", "1,000 pairs".
std::string counted(int64_t value, const char* one, const char* many);

// Characters of UTF-8 text (code points), for estimating its drawn width.
size_t display_length(const std::string& text);
