/*
 * Turns names and numbers into text for the report's HTML and SVG. A name is measured by
 * display_length, cut by shown_name if too long, and escaped last in name_cell. Cutting before
 * escaping means that a character reference is never split.
 */
#include "report/markup.h"

#include <cstdio>
#include <sstream>

#include "base/text.h"

// One pass over the input, so the ampersand of a reference just written is not escaped again.
std::string html_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string format_number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string svg_number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    // "-0.0" and "0.0" draw the same; keep the text short.
    std::string text = buffer;
    if (text == "-0.0") text = "0.0";
    // -0.04 has become "0.0" by now and ends as "0"; 12.04 ends as "12", and 12.5 stays.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

std::string counted(int64_t value, const char* one, const char* many) {
    return with_thousands(value) + " " + (value == 1 ? one : many);
}

std::string shown_name(const std::string& name) {
    if (display_length(name) <= MAX_SHOWN_NAME) return name;
    size_t characters = 0, end = 0;
    for (; end < name.size(); ++end) {
        // UTF-8 continuation bytes have the top bits 10. The loop stops at the first byte of
        // character 40, so 39 whole characters stay and the ellipsis makes 40.
        const bool starts_character = (static_cast<unsigned char>(name[end]) & 0xC0) != 0x80;
        if (starts_character && characters++ == MAX_SHOWN_NAME - 1) break;
    }
    return name.substr(0, end) + "\u2026";
}

std::string name_cell(const std::string& name) {
    const std::string shown = shown_name(name);
    if (shown == name) return "<td>" + html_escape(name) + "</td>";
    return "<td title=\"" + html_escape(name) + "\">" + html_escape(shown) + "</td>";
}

size_t display_length(const std::string& text) {
    size_t length = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
    return length;
}
