/*
 * Checks the text helpers and the column splitter, partly against tables of inputs with their
 * expected results and partly by properties that must hold for whatever number is passed in.
 * Grouped numbers are taken apart again by expect_grouped, which covers values whose text is not
 * written out, and exact numbers are read back with strtod. The tests share no state, so their
 * order does not matter.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/columns.h"

namespace {

TEST(Text, QuotesAndEndings) {
    EXPECT_EQ(quoted("data.csv"), "\"data.csv\"");
    EXPECT_EQ(quoted(""), "\"\"");
    struct Case {
        const char* text;
        const char* ending;
        bool ends;
    };
    const Case cases[] = {{"study.bim", ".bim", true}, {"study.bim", ".bed", false}, {"x.vcf.gz", ".vcf.gz", true},
                          {"gz", ".vcf.gz", false},     {"", "", true},              {"abc", "", true}};
    for (const Case& c : cases) EXPECT_EQ(ends_with(c.text, c.ending), c.ends) << c.text << " " << c.ending;
}

// The digits of a number, without its commas, are the number; the commas
// stand every three digits from the right, never before the first digit.
void expect_grouped(int64_t value) {
    // Walks the text once, counting digits since the last comma. A minus sign goes into `digits`,
    // so the comparison with std::to_string covers the sign, but it is not counted towards a
    // group.
    const std::string text = with_thousands(value);
    std::string digits;
    int since_comma = 0;
    bool seen_comma = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            ASSERT_TRUE(i > 0 && text[i - 1] != '-') << text;
            ASSERT_TRUE(!seen_comma || since_comma == 3) << text;
            seen_comma = true;
            since_comma = 0;
        } else {
            digits += text[i];
            if (text[i] != '-') ++since_comma;
        }
    }
    EXPECT_EQ(digits, std::to_string(value));
    // The loop checks a group only when the next comma arrives, so the last group is checked here.
    // Without a comma there may be at most three digits.
    if (seen_comma) EXPECT_EQ(since_comma, 3) << text;
    else EXPECT_LE(since_comma, 3) << text;
}

TEST(Text, ThousandsAreGroupedByThree) {
    const std::pair<int64_t, const char*> counts[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}, {-4500, "-4,500"},
        {1073720970, "1,073,720,970"}};
    for (const auto& c : counts) EXPECT_EQ(with_thousands(c.first), c.second) << c.first;
    for (int64_t value : {int64_t{1}, int64_t{-1}, int64_t{-999}, int64_t{-1000}, int64_t{99999}, int64_t{100000},
                          int64_t{-123456}, int64_t{LLONG_MAX}, int64_t{LLONG_MIN}})
        expect_grouped(value);
    // Steps through 1, 10, 73, 514 and so on, giving numbers of many lengths. The bound keeps
    // value * 7 + 3 below LLONG_MAX, so neither the step nor the negation overflows.
    for (int64_t value = 1; value < LLONG_MAX / 7; value = value * 7 + 3) {
        expect_grouped(value);
        expect_grouped(-value);
    }
}

TEST(Columns, SplitAtRunsOfBlanksAndTabs) {
    struct Case {
        const char* line;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a", {"a"}},
        {"fam1 id1\t0  0 1 2", {"fam1", "id1", "0", "0", "1", "2"}},
        {"\t lead and trail \t", {"lead", "and", "trail"}},
        {"a\r", {"a\r"}},
    };
    for (const Case& c : cases) {
        // Eight slots exceed the longest row of six, so `count` can index the array directly.
        std::string_view columns[8];
        const int count = split_columns(c.line, columns, 8);
        ASSERT_EQ(count, static_cast<int>(c.columns.size())) << c.line;
        for (int i = 0; i < count; ++i) EXPECT_EQ(columns[i], c.columns[static_cast<size_t>(i)]) << c.line;
    }
}

TEST(Columns, CountsColumnsPastTheCapacity) {
    std::string_view columns[2] = {"untouched", "untouched"};
    EXPECT_EQ(split_columns("one two three four", columns, 2), 4);
    EXPECT_EQ(columns[0], "one");
    EXPECT_EQ(columns[1], "two");
    // With no room at all the count is still 2.
    EXPECT_EQ(split_columns("one two", columns, 0), 2);
}

TEST(Text, NumbersAreWrittenExactlyAndShort) {
    EXPECT_EQ(exact_number_text(0.05), "0.05");
    EXPECT_EQ(exact_number_text(0.1), "0.1");
    EXPECT_EQ(exact_number_text(0.0), "0");
    EXPECT_EQ(exact_number_text(1e6), "1000000");
    // Text that reads back to the same double is exact; the last two values are the smallest and
    // largest positive finite doubles.
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308})
        EXPECT_EQ(std::strtod(exact_number_text(v).c_str(), nullptr), v) << exact_number_text(v);
    EXPECT_NE(exact_number_text(0.1 + 0.2), exact_number_text(0.3));
}

}  // namespace
