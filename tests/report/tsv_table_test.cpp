#include "report/tsv_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/splitmix64.h"
#include "support/run_program.h"

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(TsvTable, NumbersReadBackExactly) {
    std::vector<double> values = {0.0, 1.0, 4.0, 0.1, 2.1972245773362196, 1e-300, 5e-324, 1.7976931348623157e308,
                                  -123.456, 6.57308e-12};
    SplitMix64 rng{17};
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng.next();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        const std::string text = tsv_number(v);
        EXPECT_TRUE(same_bits(std::strtod(text.c_str(), nullptr), v)) << text;
    }
}

// A field read back by the rule of R's read.delim and pandas (RFC 4180
// quoting with a tab separator): a field that opens with a double quote runs
// to the next lone double quote, a doubled one inside standing for one.
std::vector<std::string> read_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch != '"') fields.back() += ch;
            else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += line[++i];
            else quoted = false;
        } else if (ch == '\t') {
            fields.emplace_back();
        } else if (ch == '"' && fields.back().empty()) {
            quoted = true;
        } else {
            fields.back() += ch;
        }
    }
    return fields;
}

TEST(TsvTable, NamesWithADoubleQuoteReadBack) {
    const TsvRow row{0, 1, 1.5, 2.5, true, 3, 0.5, false};
    for (const std::string name : {"rs\"1", "\"", "\"\"", "a\"\"b\"", "\"quoted\"", "tab\there", "plain", "x'y", ""}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> fields = read_fields(format_tsv_row(name, "b", row));
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[0], name);
        EXPECT_EQ(fields[1], "b");
        EXPECT_EQ(fields[2], "1.5");
    }
    // Names without a quote, tab or line break stay as they are.
    EXPECT_EQ(tsv_name("rs1 x'y#"), "rs1 x'y#");
    EXPECT_EQ(tsv_name("rs\"1"), "\"rs\"\"1\"");
}

TEST(TsvTable, FieldsOfARow) {
    struct Case {
        TsvRow row;
        std::string line;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{0, 1, 2.1972245773362196, 13.545177444479561, true, 4, 0.85712346049854715, false},
         "rs00006006\tb\t2.1972245773362196\t13.545177444479561\t1\t4\t0.85712346049854715\t0"},
        {{0, 1, 1376.11, -nan, true, inf, 0, true}, "rs00006006\tb\t1376.1099999999999\tnan\t1\tinf\t0\t1"},
        {{0, 1, nan, inf, false, -inf, 1e-300, true}, "rs00006006\tb\tnan\tinf\t0\t-inf\t1e-300\t1"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_tsv_row("rs00006006", "b", c.row), c.line);
    EXPECT_EQ(tsv_header(), "locus1\tlocus2\tk2\taic\ton_front\tchisq\tp\tsignificant");
}

TEST(TsvTable, WrittenWholeInPlaceOfAnEarlierFile) {
    ScratchDir dir;
    dir.write("t.tsv", "earlier\n");
    const std::vector<std::string> names = {"a", "b", "c", "class"};
    const std::vector<TsvRow> rows = {{0, 2, 1.5, 2.5, true, 3, 0.5, false}, {1, 2, 4, 5, false, 6, 1e-9, true}};
    std::string error;
    ASSERT_TRUE(write_tsv_table(dir.file("t.tsv"), names, rows, error)) << error;
    EXPECT_EQ(dir.read("t.tsv"), tsv_header() + "\na\tc\t1.5\t2.5\t1\t3\t0.5\t0\nb\tc\t4\t5\t0\t6\t1.0000000000000001e-09\t1\n");
    ASSERT_TRUE(write_tsv_table(dir.file("t.tsv"), names, {}, error)) << error;
    EXPECT_EQ(dir.read("t.tsv"), tsv_header() + "\n");
}

TEST(TsvTable, AFailureIsReportedAndLeavesNoFile) {
    std::string error;
    EXPECT_FALSE(write_tsv_table("/dev/full", {"a", "b"}, {{0, 1, 1, 1, true, 1, 1, false}}, error));
    EXPECT_EQ(error, "Cannot write the tsv file \"/dev/full\": No space left on device");
    ScratchDir dir;
    EXPECT_FALSE(write_tsv_table(dir.file("no/such/t.tsv"), {"a", "b"}, {}, error));
    EXPECT_EQ(error.rfind("Cannot write the tsv file \"" + dir.file("no/such/t.tsv") + "\": ", 0), 0u) << error;
}

}  // namespace
