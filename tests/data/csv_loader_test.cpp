// The CSV genotype reader: what it stores for well-formed files (checked code
// by code against the text the test wrote), how it reads odd fields and line
// ends, every refusal with its exact console line, and hostile input (huge
// lines, huge headers, files that are not files, sizes beyond memory).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/csv_loader.h"
#include "data/locus_name_check.h"
#include "support/run_program.h"
#include "support/genotype_checks.h"
#include "support/failure_text.h"

namespace {

// A table as the test writes it, kept so that every stored value can be
// compared with the text it came from.
struct Table {
    std::vector<std::string> names;  // loci, then the class column
    // Indexed by sample first and locus second; `classes` runs parallel to the outer vector, one
    // label per sample.
    std::vector<std::vector<int>> codes;
    std::vector<int> classes;
};

// Writes the header, then one line per sample. Each code is followed by a comma and the label
// closes the line, so codes 0, 3 with class 1 become "0,3,1" and the line end.
std::string to_csv(const Table& table, const std::string& line_end = "\n") {
    std::string out;
    for (size_t c = 0; c < table.names.size(); ++c) out += (c ? "," : "") + table.names[c];
    out += line_end;
    for (size_t s = 0; s < table.codes.size(); ++s) {
        for (int code : table.codes[s]) out += std::to_string(code) + ",";
        out += std::to_string(table.classes[s]) + line_end;
    }
    return out;
}

// Codes 0..3 and labels from a fixed LCG, so that every sample count gives a
// different mix with missing calls in it.
Table random_table(int loci, int samples, uint32_t seed) {
    Table table;
    for (int c = 0; c < loci; ++c) table.names.push_back("rs" + std::to_string(c));
    table.names.push_back("class");
    uint32_t state = seed;
    // The arithmetic wraps modulo 2^32, which is defined for unsigned integers. The top eight bits
    // are used because the low bits of such a generator repeat after short periods. The same seed
    // gives the same table on every run.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int s = 0; s < samples; ++s) {
        std::vector<int> row;
        for (int c = 0; c < loci; ++c) row.push_back(static_cast<int>(next() % 4));
        table.codes.push_back(row);
        table.classes.push_back(static_cast<int>(next() % 2));
    }
    return table;
}

// Compares the sizes first, so that the loops below never index past the end of a vector. It
// returns void because ASSERT macros need that; a failed one leaves only this function, and the
// calling test goes on.
void expect_holds(const GenotypeData& data, const Table& table) {
    // The last name is the class column, not a locus.
    const int loci = static_cast<int>(table.names.size()) - 1;
    const int samples = static_cast<int>(table.codes.size());
    ASSERT_EQ(data.locus_count, loci);
    ASSERT_EQ(data.column_count, loci + 1);
    ASSERT_EQ(data.sample_count, samples);
    EXPECT_EQ(data.locus_names, table.names);
    // One bit per sample, 64 to a word, rounded up: 64 samples need one word and 65 need two. Each
    // locus has two such planes, hence the factor 2 in the next check.
    ASSERT_EQ(data.words_per_locus, (samples + 63) / 64);
    ASSERT_EQ(data.planes.size(), static_cast<size_t>(loci) * 2 * data.words_per_locus);
    ASSERT_EQ(data.class_plane.size(), static_cast<size_t>(data.words_per_locus));
    ASSERT_EQ(data.classes.size(), static_cast<size_t>(samples));
    int totals[2] = {0, 0};
    for (int s = 0; s < samples; ++s) {
        ++totals[table.classes[s]];
        ASSERT_EQ(data.classes[s], table.classes[s]) << "sample " << s;
        // Sample s is bit s % 64 of word s / 64, so sample 70 is bit 6 of word 1. The label is
        // stored twice, in this plane and in `classes`, and both must agree with the table.
        ASSERT_EQ((data.class_plane[s / 64] >> (s % 64)) & 1, static_cast<uint64_t>(table.classes[s]))
            << "sample " << s;
        for (int c = 0; c < loci; ++c)
            ASSERT_EQ(genotype_code(data, c, s), table.codes[s][c]) << "locus " << c << ", sample " << s;
    }
    EXPECT_EQ(data.class_totals[0], totals[0]);
    EXPECT_EQ(data.class_totals[1], totals[1]);
    expect_padding_clear(data);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the search string
    // is not replaced again. `from` must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Writes `content` to data.csv in a scratch folder and parses it.
struct Parsed {
    bool ok = false;
    GenotypeData data;
    std::string error;
    std::string path;
};

// Each call overwrites the same data.csv, so a test can run many cases in one scratch folder. The
// path is returned as well because the refusals quote it.
Parsed parse_text(const ScratchDir& dir, const std::string& content) {
    Parsed parsed;
    parsed.path = dir.file("data.csv");
    dir.write("data.csv", content);
    parsed.ok = succeeded(parse_genotype_csv(parsed.path, parsed.data), parsed.error);
    return parsed;
}

// Streams a large file to disk in pieces so that the test process itself
// never holds it.
class BigFileWriter {
public:
    explicit BigFileWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    ~BigFileWriter() { close(); }
    void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), file_); }
    void repeat(const std::string& text, uint64_t times) {
        std::string chunk;
        // Pieces of about 1 MiB save a library call per repetition. For "0\n" a chunk holds
        // 524,288 copies, so a million repetitions are one chunk and 475,712 single writes. The
        // minimum of 1 covers a text longer than a chunk; an empty text would divide by zero.
        const uint64_t per_chunk = std::max<uint64_t>(1, (1u << 20) / text.size());
        for (uint64_t i = 0; i < per_chunk; ++i) chunk += text;
        for (; times >= per_chunk; times -= per_chunk) put(chunk);
        for (; times > 0; --times) put(text);
    }
    // Clearing the pointer makes a second close do nothing, so the destructor can run after an
    // explicit close.
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    // Owned by the writer and closed by it; null once closed.
    FILE* file_;
};

// ---------------------------------------------------------------------------
// Well-formed files

TEST(CsvLoader, StoresEveryCodeAroundTheWordBoundaries) {
    ScratchDir dir;
    // The counts sit just below, at and just above multiples of the 64-bit word, where a bit would
    // land in the wrong word or a word would be missing. The sample count doubles as the seed.
    for (int samples : {1, 63, 64, 65, 127, 128, 129, 200}) {
        SCOPED_TRACE("samples " + std::to_string(samples));
        const Table table = random_table(7, samples, static_cast<uint32_t>(samples));
        const Parsed parsed = parse_text(dir, to_csv(table));
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_TRUE(parsed.error.empty());
        expect_holds(parsed.data, table);
    }
}

TEST(CsvLoader, PlanesHoldTheDocumentedEncoding) {
    // v = (code + 1) & 3, bit 0 in plane 0 and bit 1 in plane 1.
    ScratchDir dir;
    const Parsed parsed = parse_text(dir, "a,class\n0,0\n1,0\n2,1\n3,1\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Sample 0 is the lowest bit, so the literals read from right to left. Codes 0, 1, 2, 3 become
    // v = 1, 2, 3, 0, whose low bits are 1, 0, 1, 0 and whose high bits are 0, 1, 1, 0.
    EXPECT_EQ(locus_plane(parsed.data, 0, 0)[0], 0b0101u);  // v = 1, 2, 3, 0
    EXPECT_EQ(locus_plane(parsed.data, 0, 1)[0], 0b0110u);
    // The labels 0, 0, 1, 1 are stored as they are, so samples 2 and 3 set bits 2 and 3.
    EXPECT_EQ(parsed.data.class_plane[0], 0b1100u);
}

TEST(CsvLoader, HeaderOnlyAndClassOnlyFiles) {
    ScratchDir dir;
    // A header without sample lines is a valid file of zero samples, not a refusal, and needs no
    // plane words.
    Parsed parsed = parse_text(dir, "a,b,c,class\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.data.column_count, 4);
    EXPECT_EQ(parsed.data.locus_count, 3);
    EXPECT_EQ(parsed.data.sample_count, 0);
    EXPECT_EQ(parsed.data.class_totals[0], 0);
    EXPECT_EQ(parsed.data.class_totals[1], 0);
    EXPECT_TRUE(parsed.data.planes.empty());

    // The other extreme: the only column is the class column, so there are samples and labels but
    // no locus.
    parsed = parse_text(dir, "class\n1\n0\n1\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.data.locus_count, 0);
    EXPECT_EQ(parsed.data.sample_count, 3);
    EXPECT_EQ(parsed.data.class_totals[0], 1);
    EXPECT_EQ(parsed.data.class_totals[1], 2);
}

TEST(CsvLoader, LineEndsAndTrailingEmptyLinesGiveTheSameData) {
    ScratchDir dir;
    // Seventy samples reach into the second word, so a sample dropped or added at a line end would
    // show in the sizes as well as in the codes.
    const Table table = random_table(5, 70, 9);
    const std::string lf = to_csv(table), crlf = to_csv(table, "\r\n");
    // Each variant is derived from the same table, so one expectation serves them all. In the
    // mixed case only the lines whose label is 0 get CR LF; the header and the lines with label 1
    // keep LF.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"LF", lf},
        {"CR LF", crlf},
        {"last line without line break", lf.substr(0, lf.size() - 1)},
        {"CR LF, last line without line break", crlf.substr(0, crlf.size() - 2)},
        {"one trailing empty line", lf + "\n"},
        {"several trailing empty lines, mixed ends", lf + "\n\r\n\n\r\n"},
        {"CR LF with trailing CR LF empty lines", crlf + "\r\n\r\n"},
        {"mixed line ends", replace_all(lf, ",0\n", ",0\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = parse_text(dir, c.content);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        expect_holds(parsed.data, table);
    }
}

TEST(CsvLoader, HeaderNamesAreKeptExactly) {
    ScratchDir dir;
    const std::string long_name(5000, 'n');
    const Parsed parsed =
        parse_text(dir, " lead,trail ,,in side'," + long_name + ",exactly_19_chars_xx,\r\n0,1,2,3,0,1,1\r\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Blanks around a name stay, and empty names are allowed, even for the class column. The
    // carriage return of the line end is not part of that last name, which comes out empty.
    const std::vector<std::string> names = {" lead", "trail ", "", "in side'", long_name, "exactly_19_chars_xx", ""};
    EXPECT_EQ(parsed.data.locus_names, names);
    EXPECT_EQ(parsed.data.column_count, 7);
    EXPECT_EQ(parsed.data.class_totals[1], 1);
}

TEST(CsvLoader, FieldsReadLikeFormattedIntExtraction) {
    // Leading white space skipped, optional sign and digits taken, the rest
    // of the field ignored.
    ScratchDir dir;
    const struct {
        std::string field;
        int value;
    } cases[] = {
        {"2", 2},    {" 2 ", 2},  {"2x", 2},    {"-0", 0},   {"+1", 1},    {"\t3", 3},
        {"\v\f 1", 1}, {"01", 1},   {"1.9", 1},   {"0x3", 0},  {"3e5", 3},   {"1 2", 1},
        {"\r2\r", 2}, {"+0000", 0}, {"2\x01\xff", 2}, {std::string("1\0", 2), 1},
        {"00000000000000000000000000000000000002", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("field [" + c.field + "]");
        // The table itself checked against the standard library's extraction.
        std::istringstream int_iss(c.field);
        // Starts at a value no case expects, so an extraction that stored nothing would be
        // noticed.
        int temp = -1;
        int_iss >> temp;
        ASSERT_FALSE(int_iss.fail());
        ASSERT_EQ(temp, c.value);

        // The field stands second of three, between a plain code and a plain label, so a reader
        // that lost its place in an odd field would misread the line.
        Parsed parsed = parse_text(dir, "a,b,class\n3," + c.field + ",0\n");
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(genotype_code(parsed.data, 1, 0), c.value);
        // Values 2 and 3 are genotype codes but not class labels, so they stop here.
        if (c.value > 1) continue;
        // The same reading in the class column, also as the last field of a
        // CR LF line and of an unterminated last line.
        for (const char* end : {"\n", "\r\n", ""}) {
            parsed = parse_text(dir, "a,b,class\n3,0," + c.field + end);
            ASSERT_TRUE(parsed.ok) << parsed.error;
            EXPECT_EQ(parsed.data.classes[0], c.value);
            EXPECT_EQ(parsed.data.class_totals[c.value], 1);
        }
    }
    // Fields on which the extraction fails are refused as no integer.
    for (const std::string field : {"", "  ", "+", "-", "- 1", "+-1", "x", ".5", "\xef\xbc\x91", "99999999999",
                                    "2147483648", "-2147483649", "18446744073709551617"}) {
        SCOPED_TRACE("field [" + field + "]");
        std::istringstream int_iss(field);
        int temp;
        int_iss >> temp;
        // Out-of-range numbers set the fail bit too, as 2147483648 does, one above the largest
        // int. The variable needs no start value because only the stream's state is looked at.
        ASSERT_TRUE(int_iss.fail());
        const Parsed parsed = parse_text(dir, "a,b,class\n3," + field + ",0\n");
        EXPECT_FALSE(parsed.ok);
        // Only the fixed parts on either side of the quoted field are compared, since the message
        // may show the field's bytes escaped.
        EXPECT_NE(parsed.error.find("field 2 (locus b): \""), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find("\" is not an integer"), std::string::npos) << parsed.error;
    }
}

// Text after the number is ignored but counted, for the note that says so;
// blanks (and the CR of a CR LF line) around a number are not text.
TEST(CsvLoader, CountsFieldsWithTextAfterTheNumber) {
    ScratchDir dir;
    const struct {
        std::string field;
        bool trailing;
        int value;
    } cases[] = {
        {"1", false, 1},  {" 1 ", false, 1}, {"\t1\r", false, 1}, {"+1", false, 1}, {"01", false, 1},
        {"1.9", true, 1}, {"0.7", true, 0},  {"1x", true, 1},     {"1 2", true, 1}, {"3e5", true, 3},
        {"0x3", true, 0}, {"1 \t x", true, 1}, {"1" + std::string(100, ' ') + "z", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("field [" + c.field + "]");
        dir.write("data.csv", "a,b,class\n3," + c.field + ",0\n" + c.field + ",1,1\n");
        GenotypeData data;
        std::string error;
        TrailingTextFields trailing;
        ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), data, &trailing), error)) << error;
        EXPECT_EQ(trailing.count, c.trailing ? 2u : 0u);
        if (!c.trailing) continue;
        EXPECT_EQ(trailing.first_line, 2u);
        EXPECT_EQ(trailing.first_column, 1);
        EXPECT_EQ(trailing.first_value, c.value);
    }
    GenotypeData data;
    std::string error;
    TrailingTextFields trailing;
    dir.write("data.csv", "a,b,class\n0,1,0\n2,1,1 case\n0.7,1,1\n");
    ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), data, &trailing), error)) << error;
    EXPECT_EQ(trailing.count, 2u);
    EXPECT_EQ(trailing.first_line, 3u);
    EXPECT_EQ(trailing.first_column, 2);
    EXPECT_EQ(trailing.first_text, "1 case");
    EXPECT_EQ(trailing.first_value, 1);
}

// ---------------------------------------------------------------------------
// Refusals

TEST(CsvLoader, RefusesMalformedFilesWithOneExactLine) {
    ScratchDir dir;
    // Messages show at most 40 characters of a field or locus name and mark a cut with "...". This
    // string sits exactly on that limit; the cases add characters to go past it.
    const std::string forty(40, 'q');
    // The cases also fix which fault is reported when a line has several. The number of fields
    // comes before their content, so "x,9,0,5" is four fields and not a bad x. An empty line
    // becomes a fault only when a sample line follows, and is then reported at the first empty
    // line; a bad field on an earlier line is reported instead.
    const struct {
        const char* what;
        // Some contents hold NUL bytes, at which a plain literal would end. Those cases pass the
        // length explicitly, as the 16 bytes of the "NUL byte" case.
        std::string content;
        std::string message;  // PATH stands for the file's path
    } cases[] = {
        {"empty file", "", "line 1: no header line"},
        {"empty header line", "\n0,1\n", "line 1: no header line"},
        {"empty CR LF header line", "\r\n", "line 1: no header line"},
        {"too many fields", "a,b,class\n0,1,0\n0,1,0,1\n", "line 3: 4 fields, the header has 3"},
        {"too few fields", "a,b,class\n0,1\n", "line 2: 2 fields, the header has 3"},
        {"one field", "a,b,class\n0\n", "line 2: 1 field, the header has 3"},
        {"trailing comma", "a,b,class\n0,1,0,\n", "line 2: 4 fields, the header has 3"},
        {"count before content", "a,b,class\nx,9,0,5\n", "line 2: 4 fields, the header has 3"},
        {"count of a short bad line", "a,b,class\nx\n", "line 2: 1 field, the header has 3"},
        {"extra field after a bad label", "a,b,class\n0,1,2,0\n", "line 2: 4 fields, the header has 3"},
        {"letter", "a,rs3,class\n0,x,1\n", "line 2, field 2 (locus rs3): \"x\" is not an integer"},
        {"empty field", "a,b,class\n0,,1\n", "line 2, field 2 (locus b): \"\" is not an integer"},
        {"blank field", "a,b,class\n  ,1,1\n", "line 2, field 1 (locus a): \"  \" is not an integer"},
        {"sign alone", "a,b,class\n+,1,1\n", "line 2, field 1 (locus a): \"+\" is not an integer"},
        {"sign then blank", "a,b,class\n- 1,1,1\n", "line 2, field 1 (locus a): \"- 1\" is not an integer"},
        {"double sign", "a,b,class\n+-1,1,1\n", "line 2, field 1 (locus a): \"+-1\" is not an integer"},
        {"overflow", "a,b,class\n99999999999,1,1\n",
         "line 2, field 1 (locus a): \"99999999999\" is not an integer"},
        {"just above int", "a,b,class\n2147483648,1,1\n",
         "line 2, field 1 (locus a): \"2147483648\" is not an integer"},
        {"just below int", "a,b,class\n-2147483649,1,1\n",
         "line 2, field 1 (locus a): \"-2147483649\" is not an integer"},
        {"NUL byte", std::string("a,b,class\n0,\0,1\n", 16),
         "line 2, field 2 (locus b): \"\\x00\" is not an integer"},
        {"binary garbage", "a,b,class\n0,\x01\xff\x7f\"\\,1\n",
         "line 2, field 2 (locus b): \"\\x01\\xff\\x7f\"\\\" is not an integer"},
        {"41 characters", "a,b,class\n0," + forty + "q,1\n",
         "line 2, field 2 (locus b): \"" + forty + "...\" is not an integer"},
        {"40 characters", "a,b,class\n0," + forty + ",1\n",
         "line 2, field 2 (locus b): \"" + forty + "\" is not an integer"},
        {"40 characters before CR LF", "a,class\n0," + forty + "\r\n",
         "line 2, field 2 (class column): \"" + forty + "\" is not an integer"},
        {"CR in a bad field", "a,b,class\n0,x\ry,1\n", "line 2, field 2 (locus b): \"x\\x0dy\" is not an integer"},
        {"code 7", "a,b,rs3,c,class\n0,0,0,0,0\n0,0,7,0,0\n",
         "line 3, field 3 (locus rs3): genotype code 7 is outside 0..3"},
        {"code 4 with junk", "a,class\n4x,0\n", "line 2, field 1 (locus a): genotype code 4 is outside 0..3"},
        {"negative code", "a,class\n-1,0\n", "line 2, field 1 (locus a): genotype code -1 is outside 0..3"},
        {"largest int code", "a,class\n2147483647,0\n",
         "line 2, field 1 (locus a): genotype code 2147483647 is outside 0..3"},
        {"smallest int code", "a,class\n-2147483648,0\n",
         "line 2, field 1 (locus a): genotype code -2147483648 is outside 0..3"},
        {"label 2", "a,b,class\n0,1,2\n", "line 2, field 3 (class column): class label 2 is not 0 or 1"},
        {"label 2 CR LF", "a,b,class\r\n0,1,2\r\n", "line 2, field 3 (class column): class label 2 is not 0 or 1"},
        {"label -1", "a,b,class\n0,1,-1\n", "line 2, field 3 (class column): class label -1 is not 0 or 1"},
        {"label letter", "a,b,class\n0,1,y\n", "line 2, field 3 (class column): \"y\" is not an integer"},
        {"empty label", "a,b,class\n0,1,\n", "line 2, field 3 (class column): \"\" is not an integer"},
        {"empty label CR LF", "a,b,class\r\n0,1,\r\n", "line 2, field 3 (class column): \"\" is not an integer"},
        {"bad unterminated last line", "a,class\n0,1\n0,2", "line 3, field 2 (class column): class label 2 is not 0 or 1"},
        {"short unterminated last line", "a,b,class\n0,1,1\n0", "line 3: 1 field, the header has 3"},
        {"empty line then a sample", "a,class\n0,1\n0,1\n\n1,0\n",
         "line 4: empty line followed by further sample lines"},
        {"CR LF empty line then a sample", "a,class\r\n0,1\r\n\r\n1,0\r\n",
         "line 3: empty line followed by further sample lines"},
        {"two empty lines then a sample", "a,class\n0,1\n\n\n1,0\n",
         "line 3: empty line followed by further sample lines"},
        {"empty line then unterminated sample", "a,class\n0,1\n\n1,0",
         "line 3: empty line followed by further sample lines"},
        {"empty first sample line", "a,class\n\n1,0\n", "line 2: empty line followed by further sample lines"},
        {"earlier bad field before an empty line", "a,class\n0,1\n5,1\n\n1,0\n",
         "line 3, field 1 (locus a): genotype code 5 is outside 0..3"},
        {"blank line is not empty", "a,class\n0,1\n \n", "line 3: 1 field, the header has 2"},
        {"long locus name is cut", "a," + forty + "zzz,class\n0,x,0\n",
         "line 2, field 2 (locus " + forty + "...): \"x\" is not an integer"},
        {"odd locus name is escaped", "a,b\x01,class\n0,x,0\n",
         "line 2, field 2 (locus b\\x01): \"x\" is not an integer"},
        // Not text at all: a gzip-compressed table, say.
        {"file of NUL bytes", std::string(64, '\0'), "line 1: not a text file (a NUL byte in the header line)"},
        {"gzip header", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03,\n0,1\n", 14),
         "line 1: not a text file (a NUL byte in the header line)"},
        // Names that would cut the rows of the results file; the refusal
        // comes before any sample line is looked at.
        {"tab in a name", "a,b\tc,class\n0,x,0\n",
         "line 1, field 2: locus name \"b\\x09c\" holds a tab; " + std::string(LOCUS_NAME_RULE)},
        {"CR inside a name", "a,in\rside,class\r\n0,1,0\r\n",
         "line 1, field 2: locus name \"in\\x0dside\" holds a carriage return; " + std::string(LOCUS_NAME_RULE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = parse_text(dir, c.content);
        EXPECT_FALSE(parsed.ok);
        // The whole text is compared, so `message` holds just the part after the path.
        EXPECT_EQ(parsed.error, "Malformed data file \"" + parsed.path + "\": " + c.message);
        // A refusal must not leave half a data set, even when the bad line comes after good ones.
        expect_empty(parsed.data);
    }
}

TEST(CsvLoader, RefusesWhatCannotBeOpenedOrIsNotAFile) {
    ScratchDir dir;
    GenotypeData data;
    std::string error;
    // A missing file, an empty path and a missing folder all get the same message, with the path
    // quoted as it was passed.
    for (const std::string& path : {dir.file("missing.csv"), std::string(), dir.file("missing/deeper.csv")}) {
        EXPECT_FALSE(succeeded(parse_genotype_csv(path, data), error));
        EXPECT_EQ(error, "Cannot open the data file \"" + path + "\"");
        expect_empty(data);
    }
    const std::string fifo = dir.file("fifo");
    // Nothing ever opens the other end of this FIFO.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer would block a plain open or read forever.
    for (const std::string& path : {dir.path(), fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        // A folder, a FIFO and two devices are turned down for what they are. /dev/zero never
        // ends, so reading it to find out would not return.
        EXPECT_FALSE(succeeded(parse_genotype_csv(path, data), error));
        EXPECT_EQ(error, "Cannot open the data file \"" + path + "\" (not a regular file)");
        expect_empty(data);
    }
}

TEST(CsvLoader, ReportsAReadErrorOfARegularFile) {
    // /proc/self/mem is a regular file whose first page cannot be read.
    GenotypeData data;
    std::string error;
    struct stat st;
    // Where /proc is absent or shows this entry as something else, the parser would give a
    // different refusal, so the test is skipped.
    if (::stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode)) GTEST_SKIP() << "no /proc/self/mem";
    EXPECT_FALSE(succeeded(parse_genotype_csv("/proc/self/mem", data), error));
    // The file opens and passes as a regular file, so the message says "read" where the refusals
    // above say "open".
    EXPECT_EQ(error, "Cannot read the data file \"/proc/self/mem\"");
    expect_empty(data);
}

TEST(CsvLoader, RefusesADataSetLargerThanMemoryBeforeAllocating) {
    // 4,000,000 loci x 1,000,000 samples need 2 bits each: about 10^12 bytes,
    // from a file of about 6 MB.
    ScratchDir dir;
    const std::string path = dir.file("huge.csv");
    {
        // The writer lives in its own block, so its destructor has flushed and closed the file
        // before the parser opens it.
        BigFileWriter out(path);
        // Four million commas separate 4,000,001 empty names: the loci and the class column.
        out.repeat(",", 4000000);
        out.put("\n");
        // Each of these lines has a single field, far fewer than the header. The refusal for
        // memory therefore has to come before the one for the number of fields.
        out.repeat("0\n", 1000000);
    }
    GenotypeData data;
    std::string error;
    EXPECT_FALSE(succeeded(parse_genotype_csv(path, data), error));
    const std::string head = "The data file \"" + path + "\" holds 4000000 loci and 1000000 samples, which need ";
    ASSERT_EQ(error.compare(0, head.size(), head), 0) << error;
    unsigned long long need = 0, available = 0;
    char tail[64] = "";
    // Reads the two amounts back out of the message, since they depend on the machine. All three
    // conversions must succeed, and the width 63 leaves room for the terminating NUL in `tail`.
    ASSERT_EQ(std::sscanf(error.c_str() + head.size(), "%llu MiB of memory; only %llu MiB are %63[a-z]", &need,
                          &available, tail),
              3)
        << error;
    // The scan stops at the word after "are", so the end of the message is compared separately.
    EXPECT_EQ(error.substr(error.size() - std::strlen(" MiB are available")), " MiB are available");
    // The least the message may ask for, counting the planes alone: 4,000,000 loci, two planes
    // each, 15,626 words of 8 bytes, which is 953,735 MiB. The first factor is 64 bits wide
    // because the product does not fit an int.
    const uint64_t plane_mib = uint64_t{4000000} * 2 * (1000000 / 64 + 1) * 8 >> 20;
    EXPECT_GE(need, plane_mib);
    EXPECT_LT(available, need);
    expect_empty(data);
}

TEST(CsvLoader, ReadsAHeaderOfAMillionFields) {
    ScratchDir dir;
    const int loci = 1000000;
    std::string text;
    for (int c = 0; c < loci; ++c) text += "L" + std::to_string(c) + ",";
    text += "class\n";
    for (int s = 0; s < 3; ++s) {
        for (int c = 0; c < loci; ++c) {
            // Each sample's codes are those of the sample before, shifted by one, so a field
            // stored under the wrong locus or sample shows up as a wrong code.
            text += static_cast<char>('0' + (c + s) % 4);
            text += ',';
        }
        // Only the middle sample has label 1, which gives the totals 2 and 1 checked at the end.
        text += s == 1 ? "1\n" : "0\n";
    }
    const Parsed parsed = parse_text(dir, text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.data.locus_count, loci);
    ASSERT_EQ(parsed.data.locus_names.size(), static_cast<size_t>(loci) + 1);
    EXPECT_EQ(parsed.data.locus_names[0], "L0");
    EXPECT_EQ(parsed.data.locus_names[765432], "L765432");
    EXPECT_EQ(parsed.data.locus_names[loci], "class");
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < loci; ++c) ASSERT_EQ(genotype_code(parsed.data, c, s), (c + s) % 4) << c << " " << s;
    EXPECT_EQ(parsed.data.class_totals[0], 2);
    EXPECT_EQ(parsed.data.class_totals[1], 1);
}

// Runs `work` in a child process and hands back what it wrote, so that the
// peak memory it measures is its own.
struct ChildReport {
    // True only when the child ended by itself with status 0, so a crash or a failed write is told
    // apart from a report with an unexpected text.
    bool exited = false;
    std::string text;
};

template <typename Work>
ChildReport run_in_child(Work work) {
    int fds[2];
    ChildReport report;
    // Without a pipe there is no child, and the report goes back with `exited` still false.
    if (pipe(fds) != 0) return report;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The work runs on the child's own copy of memory, so a failed expectation in it would not
        // reach the test's result. That is why it hands back text for the parent to check.
        const std::string text = work();
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be flushed a second time.
        if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
        _exit(0);
    }
    // The parent must close its write end, or the read loop would never see the end of the pipe
    // after the child is gone.
    close(fds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) report.text.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child whose text overfilled the pipe would block in write
    // while the parent blocked here.
    waitpid(pid, &status, 0);
    report.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

// A "VmRSS:"-style entry of /proc/self/status in KiB, or -1.
long status_kib(const std::string& key) {
    // The key includes its colon, so it matches one entry and the rest of the line is the value.
    // std::stol skips the blanks before the number and stops at the unit after it.
    std::istringstream status(read_file("/proc/self/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

TEST(CsvLoader, StreamsThroughSampleLinesOfHundredsOfMegabytes) {
    ScratchDir dir;
    const std::string good = dir.file("long_field.csv"), wide = dir.file("wide_line.csv");
    {
        // One field of 100 MB of blanks, the code, then 100 MB of ignored text.
        BigFileWriter out(good);
        out.put("a,b,class\r\n1,");
        // The shift makes this 104,857,600 blanks, and the text after the code is as long. The
        // parser has to find a one-digit code between them without keeping the field.
        out.repeat(" ", 100u << 20);
        out.put("2");
        out.repeat("y", 100u << 20);
        out.put(",1\r\n0,0,0\r\n");
    }
    {
        // A line of 100,000,000 fields against a header of three.
        BigFileWriter out(wide);
        out.put("a,b,class\n0,0,0\n");
        // 99,999,999 times "0," and a last "0" make exactly 100,000,000 fields, the number the
        // refusal must name.
        out.repeat("0,", 100000000 - 1);
        out.put("0\n");
    }
    const ChildReport report = run_in_child([&] {
        // Peak memory counted from here: writing 5 to clear_refs resets it.
        const long baseline = status_kib("VmRSS:");
        std::string out;
        {
            // The reset may be missing or forbidden. It counts as done only if the write went
            // through and the peak has dropped to within 1 MiB of the memory now in use; otherwise
            // the child reports "no peak" and the parent skips the test.
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
            clear.flush();
            if (!clear || baseline < 0 || status_kib("VmHWM:") > baseline + 1024) return std::string("no peak");
        }
        GenotypeData data;
        std::string error;
        const bool ok = succeeded(parse_genotype_csv(good, data), error);
        out += ok ? "ok" : error;
        if (ok)
            out += " " + std::to_string(data.sample_count) + " " + std::to_string(genotype_code(data, 0, 0)) + " " +
                   std::to_string(genotype_code(data, 1, 0)) + " " + std::to_string(data.class_totals[1]);
        out += "\n";
        // The outcome is not looked at here, because the parent compares the error text, which
        // only a refusal produces.
        succeeded(parse_genotype_csv(wide, data), error);
        out += error + "\n";
        // The peak covers both files, since it is not reset between them, and is given in MiB
        // above the baseline.
        out += std::to_string((status_kib("VmHWM:") - baseline) / 1024);
        return out;
    });
    ASSERT_TRUE(report.exited) << report.text;
    if (report.text == "no peak") GTEST_SKIP() << "the peak memory of a process cannot be reset here";
    // The report has three lines: the result for the long field, the refusal of the wide line, and
    // the peak. The two line breaks found here cut it apart.
    const size_t first = report.text.find('\n'), second = report.text.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << report.text;
    // Two samples, codes 1 and 2 for the first of them, and one sample with label 1.
    EXPECT_EQ(report.text.substr(0, first), "ok 2 1 2 1");
    EXPECT_EQ(report.text.substr(first + 1, second - first - 1),
              "Malformed data file \"" + wide + "\": line 3: 100000000 fields, the header has 3");
    // Either line held whole would take 200 MB.
    EXPECT_LT(std::stoi(report.text.substr(second + 1)), 64) << "peak MiB";
}

}  // namespace
