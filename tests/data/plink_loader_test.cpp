// The PLINK fileset reader against data whose codes the test knows: tables
// written by the test's own PLINK writer (and the same tables as CSV, read by
// the CSV loader), a fileset made by PLINK 1.9 itself, and every refusal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/plink_writer.h"
#include "data/csv_loader.h"
#include "data/plink_loader.h"
#include "support/genotype_checks.h"
#include "support/run_program.h"
#include "support/failure_text.h"

namespace {

// Checks the PLINK fileset reader by writing a known genotype table to disk, reading it back and
// comparing the result field by field. Tables come from the generator program, from loops in the
// tests or from a .ped file; a shared helper holds the loaded data against them, down to single
// bits. The refusal tests start from a valid fileset, spoil one part, and expect one exact error
// line and emptied data. Files live in a scratch folder, except for the PLINK-made fixture, which
// is read from the source tree.
GenotypeTable generated_table(const ScratchDir& dir, const std::string& args) {
    const ProgramRun run = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > generated.csv");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. The program's output goes along to show why it failed.
    EXPECT_EQ(run.exit_status, 0) << run.console;
    return parse_simple_genotype_csv(dir.read("generated.csv"));
}

// Every field of `data` against the table it was written from, and the
// padding bits past the last sample, which the kernels count as missing
// only when they are 0 in both planes.
void expect_holds_table(const GenotypeData& data, const GenotypeTable& table) {
    // The sizes are asserted before the loops index by them. A failed ASSERT leaves this helper
    // but not the calling test, which goes on with its next step.
    ASSERT_EQ(data.locus_count, table.locus_count());
    ASSERT_EQ(data.sample_count, table.sample_count());
    // The phenotype counts as a column after the loci, so both the column count and the list of
    // names are one longer than the table's.
    EXPECT_EQ(data.column_count, table.locus_count() + 1);
    ASSERT_EQ(data.locus_names.size(), table.names.size() + 1);
    for (int c = 0; c < table.locus_count(); ++c) EXPECT_EQ(data.locus_names[c], table.names[c]);
    EXPECT_EQ(data.locus_names.back(), "PHENOTYPE");
    // Rounded up to whole 64-bit words: 64 samples take 1 word, 65 take 2, 203 take 4 and none
    // take 0.
    ASSERT_EQ(data.words_per_locus, (table.sample_count() + 63) / 64);
    // A locus has two bit planes, one after the other: 5 loci of 71 samples make 5 * 2 * 2 = 20
    // words. The cast comes first so that the product is formed in size_t.
    ASSERT_EQ(data.planes.size(), static_cast<size_t>(table.locus_count()) * 2 * data.words_per_locus);
    // Counted afresh from the table, so that the reader's class totals are held against the source
    // and not against its own class list.
    int totals[2] = {0, 0};
    for (int s = 0; s < table.sample_count(); ++s) {
        ++totals[table.classes[s]];
        ASSERT_EQ(data.classes[s], table.classes[s]) << "sample " << s;
        // Sample s is bit s % 64 of word s / 64, so sample 70 is bit 6 of word 1. The class is
        // stored twice, as a number and as this bit, and the two have to agree.
        ASSERT_EQ((data.class_plane[s / 64] >> (s % 64)) & 1, static_cast<uint64_t>(table.classes[s]));
        for (int c = 0; c < table.locus_count(); ++c)
            ASSERT_EQ(genotype_code(data, c, s), table.codes[s][c]) << "locus " << c << ", sample " << s;
    }
    EXPECT_EQ(data.class_totals[0], totals[0]);
    EXPECT_EQ(data.class_totals[1], totals[1]);
    expect_padding_clear(data);
}

struct Shape {
    const char* generator_args;
};

// Sample counts around the byte and the 64-bit word boundaries, none of them
// (but 64) a multiple of 4, with missing calls, and the empty extremes.
const Shape SHAPES[] = {
    {"--loci 5 --samples 1 --seed 3"},
    {"--loci 7 --samples 63 --seed 4 --missing 0.1"},
    {"--loci 4 --samples 64 --seed 5 --missing 0.1"},
    {"--loci 6 --samples 65 --seed 6 --missing 0.2"},
    {"--loci 9 --samples 203 --seed 8 --missing 0.05 --constant 2 --rare 4 --planted 1,5"},
    {"--loci 3 --samples 0 --seed 9"},
    {"--loci 0 --samples 6 --seed 10"},
    {"--loci 2 --samples 130 --seed 11 --missing 1"},
};

// Two checks in one: the fileset's data is compared with the table itself, then with what the CSV
// loader makes of the same table. The second shows that later code need not know which format the
// data came from.
TEST(PlinkLoader, ReadsTheSameDataAsTheCsvTable) {
    for (const Shape& shape : SHAPES) {
        SCOPED_TRACE(shape.generator_args);
        ScratchDir dir;
        const GenotypeTable table = generated_table(dir, shape.generator_args);
        dir.write("data.csv", genotype_csv_text(table));
        write_plink_fileset(dir.file("data"), table);

        GenotypeData from_plink, from_csv;
        std::string plink_error, csv_error;
        ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("data.bed"), from_plink), plink_error)) << plink_error;
        EXPECT_TRUE(plink_error.empty()) << plink_error;
        expect_holds_table(from_plink, table);

        ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), from_csv), csv_error)) << csv_error;
        EXPECT_EQ(from_plink.sample_count, from_csv.sample_count);
        EXPECT_EQ(from_plink.locus_count, from_csv.locus_count);
        EXPECT_EQ(from_plink.column_count, from_csv.column_count);
        EXPECT_EQ(from_plink.words_per_locus, from_csv.words_per_locus);
        // Whole vectors are compared, so the padding bits after the last sample have to be the
        // same too.
        EXPECT_EQ(from_plink.planes, from_csv.planes);
        EXPECT_EQ(from_plink.class_plane, from_csv.class_plane);
        EXPECT_EQ(from_plink.classes, from_csv.classes);
        EXPECT_EQ(from_plink.class_totals[0], from_csv.class_totals[0]);
        EXPECT_EQ(from_plink.class_totals[1], from_csv.class_totals[1]);
        ASSERT_EQ(from_plink.locus_names.size(), from_csv.locus_names.size());
        // Stops one short of the end, leaving out the phenotype column's name. Written as c + 1 <
        // size because size - 1 would wrap round for an empty list.
        for (size_t c = 0; c + 1 < from_csv.locus_names.size(); ++c)
            EXPECT_EQ(from_plink.locus_names[c], from_csv.locus_names[c]);
    }
}

TEST(PlinkLoader, IgnoresWhateverThePaddingPairsHold) {
    ScratchDir dir;
    const GenotypeTable table = generated_table(dir, "--loci 5 --samples 71 --seed 12 --missing 0.1");
    // With 71 samples the last byte of a variant holds three samples and one spare pair. The spare
    // pair takes the four values a pair can have in turn, and the loaded data must be the same
    // each time.
    for (unsigned padding = 0; padding < 4; ++padding) {
        SCOPED_TRACE(padding);
        write_plink_fileset(dir.file("data"), table, padding);
        GenotypeData data;
        std::string error;
        ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("data.bed"), data), error)) << error;
        expect_holds_table(data, table);
    }
}

// Two 16-byte words of every one of the 256 byte values, so that each 2-bit
// value stands at every position within a byte and within a plane word.
TEST(PlinkLoader, DecodesEveryByteValueAtEveryPosition) {
    GenotypeTable table;
    // 1027 samples: four for each of the 256 byte values, and three more so that the last byte,
    // and the last plane word, are only partly filled.
    const int samples = 4 * 256 + 3;
    table.names = {"all_bytes", "shifted"};
    table.classes.assign(samples, 0);
    table.codes.assign(samples, std::vector<int>(2));
    // Indexed by the 2-bit value in a .bed, giving the number of A1 alleles: 0 is two copies of
    // A1, 1 is a missing call (code 3), 2 is heterozygous and 3 is no copy.
    const int code_of_pair[4] = {2, 3, 1, 0};
    for (int s = 0; s < samples; ++s) {
        // The first sample of a byte sits in its lowest two bits. Sample 109, for example, is the
        // second one in byte 27 (binary 00011011), so its pair is (27 >> 2) & 3 = 2, which is code
        // 1.
        const int byte = (s / 4) % 256, pair = (byte >> (2 * (s % 4))) & 3;
        table.codes[s][0] = code_of_pair[pair];
        // The shift grows by one every 7 samples, out of step with the 4 samples of a byte, so
        // this locus holds other bytes than the first. For sample 109 it is 15, giving (2 + 15) &
        // 3 = 1, the missing code.
        table.codes[s][1] = code_of_pair[(pair + s / 7) & 3];
        // Just a fixed mix of both classes: sample 1 gives 2639, which is odd, so class 1; sample
        // 4 gives 10558, so class 0. The largest product, 1026 * 7919, fits an int.
        table.classes[s] = (s * 7919 / 3) & 1;
    }
    ScratchDir dir;
    write_plink_fileset(dir.file("data"), table);
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("data.bed"), data), error)) << error;
    expect_holds_table(data, table);
}

// small.bed/.bim/.fam were made by `plink1.9 --make-bed` from small.ped and
// small.map (make-fixture.sh). The expected codes count each sample's two
// .ped alleles against the A1 that PLINK chose and wrote in small.bim.
TEST(PlinkLoader, ReadsAFilesetMadeByPlink) {
    const std::string fixture = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/plink/small";
    const GenotypeTable table = table_from_ped(read_file(fixture + ".ped"), read_file(fixture + ".bim"));
    // Pins the fixture's shape, so that a damaged or regenerated one is noticed here. The sample
    // count is no multiple of 4 or 64, so the file has spare pairs in its last bytes.
    ASSERT_EQ(table.locus_count(), 12);
    ASSERT_EQ(table.sample_count(), 150);
    std::map<int, int> codes_seen;
    for (const auto& codes : table.codes)
        for (int code : codes) ++codes_seen[code];
    ASSERT_EQ(codes_seen.size(), 4u) << "the fixture should hold all four codes";

    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(parse_plink_fileset(fixture + ".bed", data), error)) << error;
    expect_holds_table(data, table);
}

// Hand-edited companions: blanks and tabs mixed, CR LF line ends, no line end
// after the last line. PLINK accepts all of these. A long variant ID is kept
// whole, as the CSV loader keeps a long header name.
TEST(PlinkLoader, AcceptsTheTextVariantsOfBimAndFamLines) {
    // The expected result. The writer makes all three files from it; the .bed is kept, and the
    // .bim and .fam are then replaced by hand-written text that has to say the same.
    GenotypeTable table;
    table.names = {"rs1", "1:123456789:ACGTACGT:A", "x"};
    table.classes = {1, 0, 0, 1, 1};
    table.codes = {{0, 1, 2}, {3, 2, 1}, {1, 1, 1}, {2, 0, 3}, {0, 0, 0}};
    ScratchDir dir;
    write_plink_fileset(dir.file("data"), table);
    // The IDs must stay in the order of table.names, since line n describes variant n of the .bed.
    // The last line starts and ends with blanks and has no line end.
    dir.write("data.bim",
              "1 rs1 0 9223372036854775807 A G\r\n"
              "1\t\t1:123456789:ACGTACGT:A 0\t-2  C T\r\n"
              "  1 x 0 0 G T  ");
    // The sixth column is the class plus one, so 2, 1, 1, 2, 2 matches the classes above. The
    // fourth line names its parents, which must not matter.
    dir.write("data.fam",
              "f1 i1 0 0 1 2\r\n"
              "f2\ti2\t0\t0\t2\t1\n"
              "f3 i3 0 0 0 1\n"
              "f4   i4 p m 1 2\r\n"
              "f5 i5 0 0 0 2");
    GenotypeData data;
    std::string error;
    ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("data.bed"), data), error)) << error;
    expect_holds_table(data, table);
    // The largest position whole; a negative one (PLINK's mark of a variant
    // to skip) as none.
    EXPECT_EQ(data.locus_positions, (std::vector<int64_t>{INT64_MAX, -1, 0}));
}

// A valid fileset "x" of 4 variants and 10 samples; each case spoils one part
// of it and names the one console line that the reader must give.
struct Refusal {
    const char* name;
    // A plain function pointer, which is enough because the lambdas in the table capture nothing;
    // whatever they need comes from the folder passed in.
    void (*spoil)(const ScratchDir& dir);
    const char* file;     // the file the message names
    const char* message;  // after `Malformed PLINK file "<path>": `, or a whole line if it starts with '!'
};

std::string bytes_of(const ScratchDir& dir, const char* name) { return dir.read(name); }

// Swaps one line, counted from 1, and keeps the others. The new text comes without its line end,
// which is added here, so an empty text leaves an empty line and not one line fewer. A number past
// the last line changes nothing.
void replace_line(const ScratchDir& dir, const char* name, int line, const std::string& text) {
    std::istringstream in(dir.read(name));
    std::string out;
    int number = 0;
    for (std::string current; std::getline(in, current);) out += (++number == line ? text : current) + "\n";
    dir.write(name, out);
}

// The offset must lie inside the file, since the index is not checked. Bytes 0 and 1 are the magic
// number and byte 2 is the mode; genotypes start at byte 3.
void set_bed_byte(const ScratchDir& dir, size_t at, char value) {
    std::string bed = bytes_of(dir, "x.bed");
    bed[at] = value;
    dir.write("x.bed", bed);
}

// The sizes in the messages come from 3 header bytes plus one block per variant, with four samples
// to a byte rounded up: 3 + 4 * 3 = 15 for 10 samples, 3 + 5 * 3 = 18 with a fifth variant, and 3
// + 4 * 2 = 11 for 8 samples. A mismatch is reported against the .bed even if the .bim or .fam was
// changed. The FIFO has no writer and /dev/zero has no end, so reading either like a normal file
// would not finish.
const Refusal REFUSALS[] = {
    {"missing bed", [](const ScratchDir& d) { ::unlink(d.file("x.bed").c_str()); }, "x.bed",
     "!Cannot open the data file \"%s\""},
    {"missing bim", [](const ScratchDir& d) { ::unlink(d.file("x.bim").c_str()); }, "x.bim",
     "!Cannot open the data file \"%s\""},
    {"missing fam", [](const ScratchDir& d) { ::unlink(d.file("x.fam").c_str()); }, "x.fam",
     "!Cannot open the data file \"%s\""},
    {"bed is a folder",
     [](const ScratchDir& d) {
         ::unlink(d.file("x.bed").c_str());
         ::mkdir(d.file("x.bed").c_str(), 0755);
     },
     "x.bed", "!Cannot open the data file \"%s\""},
    {"bim is a FIFO",
     [](const ScratchDir& d) {
         ::unlink(d.file("x.bim").c_str());
         ::mkfifo(d.file("x.bim").c_str(), 0644);
     },
     "x.bim", "!Cannot open the data file \"%s\""},
    {"fam is /dev/zero",
     [](const ScratchDir& d) {
         ::unlink(d.file("x.fam").c_str());
         // Without the link x.fam would simply be missing, which gives the same message, and the
         // case would pass without testing anything.
         if (::symlink("/dev/zero", d.file("x.fam").c_str()) != 0) std::abort();
     },
     "x.fam", "!Cannot open the data file \"%s\""},
    {"wrong first magic byte", [](const ScratchDir& d) { set_bed_byte(d, 0, 0x6d); }, "x.bed",
     "not a PLINK 1 .bed file (wrong magic number)"},
    {"wrong second magic byte", [](const ScratchDir& d) { set_bed_byte(d, 1, 0x1c); }, "x.bed",
     "not a PLINK 1 .bed file (wrong magic number)"},
    {"bed shorter than its header", [](const ScratchDir& d) { d.write("x.bed", "\x6c\x1b"); }, "x.bed",
     "not a PLINK 1 .bed file (wrong magic number)"},
    {"empty bed", [](const ScratchDir& d) { d.write("x.bed", ""); }, "x.bed",
     "not a PLINK 1 .bed file (wrong magic number)"},
    {"sample-major bed", [](const ScratchDir& d) { set_bed_byte(d, 2, 0x00); }, "x.bed",
     "sample-major .bed files are not supported"},
    {"unknown mode byte", [](const ScratchDir& d) { set_bed_byte(d, 2, 0x02); }, "x.bed",
     "not a PLINK 1 .bed file (unknown mode byte)"},
    {"bed one byte long", [](const ScratchDir& d) { d.write("x.bed", bytes_of(d, "x.bed") + '\0'); }, "x.bed",
     "16 bytes, but 4 variants x 10 samples need 15"},
    {"bed one byte short", [](const ScratchDir& d) { d.write("x.bed", bytes_of(d, "x.bed").substr(0, 14)); },
     "x.bed", "14 bytes, but 4 variants x 10 samples need 15"},
    {"bim one line more", [](const ScratchDir& d) { d.write("x.bim", bytes_of(d, "x.bim") + "1 extra 0 5 A G\n"); },
     "x.bed", "15 bytes, but 5 variants x 10 samples need 18"},
    {"fam two lines fewer", [](const ScratchDir& d) { d.write("x.fam", plink_fam_text({0, 1, 1, 0, 0, 1, 0, 1})); },
     "x.bed", "15 bytes, but 4 variants x 8 samples need 11"},
    {"fam empty line", [](const ScratchDir& d) { replace_line(d, "x.fam", 10, ""); }, "x.fam",
     "line 10: 0 columns, but a .fam line has 6"},
    {"fam phenotype -9", [](const ScratchDir& d) { replace_line(d, "x.fam", 3, "f3 i3 0 0 1 -9"); }, "x.fam",
     "line 3: phenotype \"-9\" is not 1 (control) or 2 (case)"},
    {"fam phenotype 0", [](const ScratchDir& d) { replace_line(d, "x.fam", 10, "f10 i10 0 0 1 0"); }, "x.fam",
     "line 10: phenotype \"0\" is not 1 (control) or 2 (case)"},
    {"fam quantitative phenotype", [](const ScratchDir& d) { replace_line(d, "x.fam", 1, "f1 i1 0 0 1 1.5"); },
     "x.fam", "line 1: phenotype \"1.5\" is not 1 (control) or 2 (case)"},
    {"fam text phenotype", [](const ScratchDir& d) { replace_line(d, "x.fam", 2, "f2 i2 0 0 1 case"); }, "x.fam",
     "line 2: phenotype \"case\" is not 1 (control) or 2 (case)"},
    {"fam line of 7 columns", [](const ScratchDir& d) { replace_line(d, "x.fam", 4, "f4 i4 0 0 1 2 7"); }, "x.fam",
     "line 4: 7 columns, but a .fam line has 6"},
    {"fam line of 5 columns", [](const ScratchDir& d) { replace_line(d, "x.fam", 5, "f5 i5 0 0 1"); }, "x.fam",
     "line 5: 5 columns, but a .fam line has 6"},
    {"bim line of 1 column", [](const ScratchDir& d) { replace_line(d, "x.bim", 2, "rs2"); }, "x.bim",
     "line 2: 1 column, but a .bim line has 6"},
    {"bim empty line", [](const ScratchDir& d) { replace_line(d, "x.bim", 4, " \t"); }, "x.bim",
     "line 4: 0 columns, but a .bim line has 6"},
    {"bim ID with a CR", [](const ScratchDir& d) { replace_line(d, "x.bim", 2, "1 rs\r2 0 200 A G"); }, "x.bim",
     "line 2: variant ID \"rs\\x0d2\" holds a carriage return; locus names may not hold tabs or line breaks"},
    {"bim position past 64 bits", [](const ScratchDir& d) { replace_line(d, "x.bim", 2, "1 rs2 0 123456789012345678901 A G"); },
     "x.bim", "line 2: position \"123456789012345678901\" is not a whole number of base pairs in the 64-bit range"},
    {"bim position in exponent form", [](const ScratchDir& d) { replace_line(d, "x.bim", 3, "1 rs3 0 1e6 A G"); },
     "x.bim", "line 3: position \"1e6\" is not a whole number of base pairs in the 64-bit range"},
    {"bim position with text after it", [](const ScratchDir& d) { replace_line(d, "x.bim", 1, "1 rs1 0 12abc A G"); },
     "x.bim", "line 1: position \"12abc\" is not a whole number of base pairs in the 64-bit range"},
    {"bim that is a binary file", [](const ScratchDir& d) { d.write("x.bim", std::string(30, '\0')); }, "x.bim",
     "not a text file (it holds a NUL byte)"},
    // A .fam coded as PLINK's --1 reads: the refusal says so and names the way out.
    {"fam coded 0/1",
     [](const ScratchDir& d) {
         std::string fam;
         for (int s = 0; s < 10; ++s) fam += "f i" + std::to_string(s) + " 0 0 1 " + (s % 3 == 0 ? "1" : "0") + "\n";
         d.write("x.fam", fam);
     },
     "x.fam",
     "line 2: phenotype \"0\" is not 1 (control) or 2 (case); the file's phenotypes are 0 and 1, as a file coded 0 "
     "(control) and 1 (case) reads: write 1 for a control and 2 for a case, or set pheno_coding 01"},
    {"fam with a NUL byte", [](const ScratchDir& d) { replace_line(d, "x.fam", 2, std::string("f2 i2 0 0 1 \0", 13)); },
     "x.fam", "not a text file (it holds a NUL byte)"},
};

TEST(PlinkLoader, RefusesMalformedOrMissingFilesWithOneLine) {
    GenotypeTable table;
    for (int c = 0; c < 4; ++c) table.names.push_back("rs" + std::to_string(c + 1));
    for (int s = 0; s < 10; ++s) {
        table.classes.push_back(s % 3 == 0);
        // Four consecutive codes modulo 4, so each sample has all four codes, missing included,
        // across its four variants.
        table.codes.push_back({s % 4, (s + 1) % 4, (s + 2) % 4, (s + 3) % 4});
    }
    for (const Refusal& refusal : REFUSALS) {
        SCOPED_TRACE(refusal.name);
        // A new folder per case, so that what one case deletes or replaces cannot reach the next.
        ScratchDir dir;
        write_plink_fileset(dir.file("x"), table);
        GenotypeData data;
        std::string error;
        // Shows that the fileset loads before it is spoilt, so the refusal below is due to the
        // spoiling. It also fills data, which gives the emptiness check at the end something to
        // prove.
        ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("x.bed"), data), error)) << "the unspoilt fileset: " << error;
        refusal.spoil(dir);

        const std::string path = dir.file(refusal.file);
        std::string expected;
        // A leading '!' marks a whole line with %s for the path; other messages get the common
        // start put before them.
        if (refusal.message[0] == '!') {
            expected = refusal.message + 1;
            expected.replace(expected.find("%s"), 2, path);
        } else {
            expected = "Malformed PLINK file \"" + path + "\": " + refusal.message;
        }
        EXPECT_FALSE(succeeded(parse_plink_fileset(dir.file("x.bed"), data), error));
        EXPECT_EQ(error, expected);
        // The same object held a loaded fileset a moment ago, so a refusal has to clear old data
        // and not merely leave the output alone.
        expect_empty(data);
    }
}

TEST(PlinkLoader, RefusesAFilesetLargerThanMemoryBeforeAllocating) {
    // 1,000,000 variants x 1,000,000 samples need 2 bits each, about 2.5 x
    // 10^11 bytes, from two 12 MB text files and a sparse .bed of the right
    // size, which occupies no disk.
    ScratchDir dir;
    const int count = 1000000;
    std::string bim, fam;
    // The same line a million times over: the repeated ID does not matter here, as the refusal
    // expected is the one about memory.
    for (int i = 0; i < count; ++i) bim += "1 v 0 0 A G\n";
    for (int i = 0; i < count; ++i) fam += "f i 0 0 0 2\n";
    dir.write("huge.bim", bim);
    dir.write("huge.fam", fam);
    dir.write("huge.bed", "\x6c\x1b\x01");
    // The size has to be exact, because a wrong one is refused with a message of its own. A
    // million samples fill 250,000 bytes per variant with nothing left over, and off_t keeps the
    // product of 2.5 x 10^11 from overflowing an int.
    ASSERT_EQ(::truncate(dir.file("huge.bed").c_str(), 3 + off_t{count} * (count / 4)), 0);

    GenotypeData data;
    std::string error;
    EXPECT_FALSE(succeeded(parse_plink_fileset(dir.file("huge.bed"), data), error));
    // The two amounts that follow depend on the machine and the reader's own reckoning, so the
    // text is compared up to here and the numbers are then parsed out.
    const std::string head =
        "The data file \"" + dir.file("huge.bed") + "\" holds 1000000 loci and 1000000 samples, which need ";
    ASSERT_EQ(error.compare(0, head.size(), head), 0) << error;
    unsigned long long need = 0, available = 0;
    // Room for the 63 characters that %63s may store and the closing NUL.
    char tail[64] = "";
    ASSERT_EQ(std::sscanf(error.c_str() + head.size(), "%llu MiB of memory; only %llu MiB are %63s", &need,
                          &available, tail),
              3)
        << error;
    EXPECT_STREQ(tail, "available");
    // A lower bound from the planes alone: 1,000,000 loci * 2 planes * 15,625 words * 8 bytes is
    // 2.5 x 10^11 bytes, or 238,418 MiB after the shift. The reader may ask for more on top.
    EXPECT_GE(need, (uint64_t{count} * 2 * ((count + 63) / 64) * 8) >> 20);
    EXPECT_LT(available, need);
    expect_empty(data);
}

TEST(PlinkLoader, FindsTheCompanionsBesideTheBed) {
    EXPECT_EQ(plink_companion_path("study/chr1.bed", ".bim"), "study/chr1.bim");
    // Only the last ending is replaced; with no .bed ending, as in the next line, the new one is
    // appended.
    EXPECT_EQ(plink_companion_path("a.bed.bed", ".fam"), "a.bed.fam");
    EXPECT_EQ(plink_companion_path("noext", ".fam"), "noext.fam");
    // Any case of the ending is a .bed; upper-case files come in sets.
    EXPECT_TRUE(is_plink_bed_path("STUDY.BED"));
    EXPECT_TRUE(is_plink_bed_path("study.Bed"));
    EXPECT_FALSE(is_plink_bed_path("study.bedx"));
    // An ending wholly in upper case gives an upper-case companion, while a mixed one, as below,
    // gives lower case. The .bed in the folder's name is left alone.
    EXPECT_EQ(plink_companion_path("dir.bed/STUDY.BED", ".bim"), "dir.bed/STUDY.BIM");
    EXPECT_EQ(plink_companion_path("study.Bed", ".fam"), "study.fam");
}

// Under PLINK's --1 coding (pheno_coding 01) a .fam of 0 and 1 reads as
// the 1/2 one does, and a 2 is refused; the fifth column's 1 marks a male,
// 2 and anything else not.
TEST(PlinkLoader, ReadsZeroOneCodingAndTheSexes) {
    ScratchDir dir;
    GenotypeTable table;
    table.names = {"rs1", "rs2"};
    // 70 samples run past the first 64-bit word, so the class and male bits are tested in a second
    // word as well.
    for (int s = 0; s < 70; ++s) {
        table.classes.push_back(s % 3 == 0);
        table.codes.push_back({s % 4, (s + 1) % 3});
    }
    write_plink_fileset(dir.file("x"), table);
    GenotypeData one_two, zero_one;
    std::string error;
    ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("x.bed"), one_two), error)) << error;
    EXPECT_TRUE(one_two.male_plane.empty());
    std::string fam;
    // M is not a male here, unlike in the sex column of a phenotype file; of these five values 1
    // alone sets the male bit.
    const char* sexes[] = {"1", "2", "0", "-9", "M"};
    for (int s = 0; s < 70; ++s)
        fam += "f i" + std::to_string(s) + " 0 0 " + sexes[s % 5] + " " + (table.classes[s] ? "1" : "0") + "\n";
    // Replaces the .fam but keeps the .bed, so the planes must come out the same and the classes
    // must match through the other coding.
    dir.write("x.fam", fam);
    ASSERT_TRUE(succeeded(parse_plink_fileset(dir.file("x.bed"), zero_one, PhenotypeCoding::zero_one), error)) << error;
    EXPECT_EQ(zero_one.classes, one_two.classes);
    EXPECT_EQ(zero_one.planes, one_two.planes);
    for (int s = 0; s < 70; ++s) EXPECT_EQ(is_male(zero_one, s), s % 5 == 0) << s;
    // A 71st sample still fits the 18 bytes per variant that 70 samples take, so the .bed size
    // stays right and the phenotype 2 is the one thing left to refuse.
    dir.write("x.fam", fam + "f i70 0 0 1 2\n");
    EXPECT_FALSE(succeeded(parse_plink_fileset(dir.file("x.bed"), zero_one, PhenotypeCoding::zero_one), error));
    EXPECT_EQ(error, "Malformed PLINK file \"" + dir.file("x.fam") +
                         "\": line 71: phenotype \"2\" is not 0 (control) or 1 (case), as pheno_coding 01 reads");
}

}  // namespace
