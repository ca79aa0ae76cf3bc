/*
 * Pins down the exact strings the report's text helpers return: HTML escaping, numbers for prose
 * and for SVG, shortened names, and sizes and durations. Each test compares literal output, so a
 * change in rounding or wording shows up here.
 */
#include "report/markup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report/run_summary_html.h"

namespace {

TEST(Markup, EscapesWhatMeansSomethingInHtml) {
    struct Case {
        std::string text, escaped;
    };
    // Text that already looks escaped is escaped again, so "&amp;" becomes "&amp;amp;", while
    // UTF-8 bytes pass through unchanged.
    const Case cases[] = {
        {"rs12", "rs12"},
        {"a<b", "a&lt;b"},
        {"x&y", "x&amp;y"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&#39;s"},
        {"</td><script>", "&lt;/td&gt;&lt;script&gt;"},
        {"&amp;", "&amp;amp;"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(html_escape(c.text), c.escaped) << c.text;
}

TEST(Markup, NumbersForReadersAndForDrawings) {
    EXPECT_EQ(format_number(1376.1094), "1376.11");
    EXPECT_EQ(format_number(6.573079e-12), "6.57308e-12");
    EXPECT_EQ(format_number(INFINITY), "inf");
    EXPECT_EQ(format_number(std::nan("")), "nan");

    // Drawings get at most one decimal, with no trailing ".0", no "-0" and no exponent.
    EXPECT_EQ(svg_number(12.34), "12.3");
    EXPECT_EQ(svg_number(12.0), "12");
    EXPECT_EQ(svg_number(-0.01), "0");
    EXPECT_EQ(svg_number(-3.25), "-3.2");
    EXPECT_EQ(svg_number(1e7), "10000000");

    // Length counts characters, not bytes: the multiplication sign takes two bytes, so these 10
    // bytes give 9.
    EXPECT_EQ(display_length("rs1 \xc3\x97 rs2"), 9u);
}

// Repeats a whole string, because std::string(n, c) can repeat only a single byte.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

TEST(Markup, NamesAreCutAtWholeCharacters) {
    const std::string forty(MAX_SHOWN_NAME, 'a');
    // The ellipsis counts towards the limit: 30 + 20 characters become 30 + 9 + 1 = 40.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"rs123", "rs123"},
        {forty, forty},
        {forty + "b", std::string(MAX_SHOWN_NAME - 1, 'a') + "\u2026"},
        // Two-byte characters are never split.
        {std::string(30, 'x') + repeated("\u00e9", 20), std::string(30, 'x') + repeated("\u00e9", 9) + "\u2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
        EXPECT_LE(display_length(shown_name(c.name)), MAX_SHOWN_NAME);
    }
    // Only a shortened name gets a title, which holds the full name, escaped.
    EXPECT_EQ(name_cell("a<b"), "<td>a&lt;b</td>");
    EXPECT_EQ(name_cell(forty + "<"), "<td title=\"" + forty + "&lt;\">" + std::string(MAX_SHOWN_NAME - 1, 'a') +
                                          "\u2026</td>");
}

TEST(Markup, SizesAndDurations) {
    EXPECT_EQ(format_bytes(512), "512 bytes");
    // Units step by 1000, with three significant digits before the exact count.
    EXPECT_EQ(format_bytes(123456), "123 kB (123,456 bytes)");
    EXPECT_EQ(format_bytes(2345678), "2.35 MB (2,345,678 bytes)");
    EXPECT_EQ(format_bytes(125000000000), "125 GB (125,000,000,000 bytes)");
    EXPECT_EQ(format_duration(0.0), "0.000 s");
    EXPECT_EQ(format_duration(12.3456), "12.346 s");
    EXPECT_EQ(format_duration(630.5), "630.500 s (10 min 30 s)");
    EXPECT_EQ(format_duration(3725.0), "3725.000 s (1 h 2 min 5 s)");
}

}  // namespace
