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

// Locus and chromosome names longer than this are cut where the page lays
// them out (drawings, tables), so that one name of thousands of characters
// cannot widen the page; the whole name stays in the tsv, in the results
// file and in a tooltip.
inline constexpr size_t MAX_SHOWN_NAME = 40;

// `name`, or its first MAX_SHOWN_NAME - 1 characters and an ellipsis.
std::string shown_name(const std::string& name);

// A table cell of a name: cut as shown_name, with the whole name as its
// title when cut.
std::string name_cell(const std::string& name);
