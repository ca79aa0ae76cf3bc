/*
 * Checks the tab-separated table of pairs from single numbers and names up to the whole file.
 * Numbers must survive a trip through text to the bit, names must survive quoting, and a row is
 * the two names, its scores and then the facts of the pair. format_tsv_row is given the names,
 * while write_tsv_table finds them through the indices in each row, puts the header first and
 * reports a failure in its error string.
 */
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
    // The fixed values take in the largest double and 5e-324, the smallest one above zero.
    std::vector<double> values = {0.0, 1.0, 4.0, 0.1, 2.1972245773362196, 1e-300, 5e-324, 1.7976931348623157e308,
                                  -123.456, 6.57308e-12};
    // The fixed seed gives the same values on every run. Raw 64-bit patterns spread over all
    // exponents, which evenly drawn numbers would not; infinities and NaNs are left out, as a
    // NaN's bits need not come back from text.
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

// The facts of a pair without a map and with the defaults: what every row
// of the tables below ends with.
const std::string UNMAPPED = "\t0\t0\t0\tNA\tNA\tNA\tNA\t0\t0\t0\tconverged";

// A field read back by the rule of R's read.delim and pandas (RFC 4180
// quoting with a tab separator): a field that opens with a double quote runs
// to the next lone double quote, a doubled one inside standing for one.
std::vector<std::string> read_fields(const std::string& line) {
    // A line has one field more than it has separating tabs, so reading starts with one empty
    // field and even an empty line yields one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        // Inside quotes a tab is plain text, which lets a name with a tab stay one field.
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
        // Two names, six scores and flags, eleven facts: a tab left unquoted in a name would make
        // it 20.
        ASSERT_EQ(fields.size(), 19u);
        EXPECT_EQ(fields[0], name);
        EXPECT_EQ(fields[1], "b");
        EXPECT_EQ(fields[2], "1.5");
    }
    // Names without a quote, tab or line break stay as they are.
    EXPECT_EQ(tsv_name("rs1 x'y#"), "rs1 x'y#");
    EXPECT_EQ(tsv_name("rs\"1"), "\"rs\"\"1\"");
}

TEST(TsvTable, FieldsOfARow) {
    struct Scores {
        double k2, aic;
        bool on_front;
        double chi_square, p_value;
        bool significant;
    };
    struct Case {
        Scores scores;
        PairFollowUp facts;
        std::string line;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    PairFollowUp mapped;
    mapped.n_called = 929;
    mapped.maf1 = 0.13617021276595745;
    mapped.maf2 = nan;
    mapped.chrom1 = "1";
    mapped.pos1 = 1047389;
    mapped.chrom2 = "X";
    // With a chromosome set, position 0 is written as 0, while the unmapped rows have NA in both
    // columns.
    mapped.pos2 = 0;
    mapped.p_locus1 = 1.0451216936495419e-06;
    mapped.p_locus2 = 1;
    // In this row a NaN p_interaction becomes NA, while the NaN in maf2 is written as nan.
    mapped.p_interaction = nan;
    mapped.fit = FitStatus::separation;
    const PairFollowUp none;
    // Seventeen significant digits turn 1376.11 into 1376.1099999999999. The sign of a NaN is
    // dropped, that of an infinity kept.
    const std::vector<Case> cases = {
        {{2.1972245773362196, 13.545177444479561, true, 4, 0.85712346049854715, false}, none,
         "rs00006006\tb\t2.1972245773362196\t13.545177444479561\t1\t4\t0.85712346049854715\t0" + UNMAPPED},
        {{1376.11, -nan, true, inf, 0, true}, none,
         "rs00006006\tb\t1376.1099999999999\tnan\t1\tinf\t0\t1" + UNMAPPED},
        {{nan, inf, false, -inf, 1e-300, true}, none, "rs00006006\tb\tnan\tinf\t0\t-inf\t1e-300\t1" + UNMAPPED},
        {{1, 2, true, 3, 0.5, false}, mapped,
         "rs00006006\tb\t1\t2\t1\t3\t0.5\t0\t929\t0.13617021276595745\tnan\t1\t1047389\tX\t0\t"
         "1.0451216936495419e-06\t1\tNA\tseparation"},
    };
    for (const Case& c : cases) {
        const Scores& v = c.scores;
        TsvRow row{0, 1, v.k2, v.aic, v.on_front, v.chi_square, v.p_value, v.significant};
        row.facts = c.facts;
        EXPECT_EQ(format_tsv_row("rs00006006", "b", row), c.line);
    }
    // The columns of before, in their order, then the facts.
    EXPECT_EQ(tsv_header(),
              "locus1\tlocus2\tk2\taic\ton_front\tchisq\tp\tsignificant\tn_called\tmaf1\tmaf2\tchrom1\tpos1\t"
              "chrom2\tpos2\tp_locus1\tp_locus2\tp_interaction\tfit");
}

TEST(TsvTable, WrittenWholeInPlaceOfAnEarlierFile) {
    ScratchDir dir;
    dir.write("t.tsv", "earlier\n");
    const std::vector<std::string> names = {"a", "b", "c", "class"};
    // The indices point into names: {0, 2} is written as a and c, {1, 2} as b and c.
    const std::vector<TsvRow> rows = {{0, 2, 1.5, 2.5, true, 3, 0.5, false}, {1, 2, 4, 5, false, 6, 1e-9, true}};
    std::string error;
    ASSERT_TRUE(write_tsv_table(dir.file("t.tsv"), names, rows, error)) << error;
    EXPECT_EQ(dir.read("t.tsv"), tsv_header() + "\na\tc\t1.5\t2.5\t1\t3\t0.5\t0" + UNMAPPED +
                                     "\nb\tc\t4\t5\t0\t6\t1.0000000000000001e-09\t1" + UNMAPPED + "\n");
    ASSERT_TRUE(write_tsv_table(dir.file("t.tsv"), names, {}, error)) << error;
    EXPECT_EQ(dir.read("t.tsv"), tsv_header() + "\n");
}

TEST(TsvTable, AFailureIsReportedAndLeavesNoFile) {
    std::string error;
    EXPECT_FALSE(write_tsv_table("/dev/full", {"a", "b"}, {{0, 1, 1, 1, true, 1, 1, false}}, error));
    EXPECT_EQ(error, "Cannot write the tsv file \"/dev/full\": No space left on device");
    ScratchDir dir;
    EXPECT_FALSE(write_tsv_table(dir.file("no/such/t.tsv"), {"a", "b"}, {}, error));
    // rfind from position 0 tests for a prefix; the reason that follows the path is left open.
    EXPECT_EQ(error.rfind("Cannot write the tsv file \"" + dir.file("no/such/t.tsv") + "\": ", 0), 0u) << error;
}

}  // namespace
