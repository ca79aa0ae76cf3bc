/*
 * Feeds single lines and whole files to the parameter reader and compares the fields it leaves in
 * Parameters with the expected ones. The tables of lines go through apply_parameter_line on a
 * fresh record, so each expected value is either a default or the work of that one line. The tests
 * of files write a scratch file and call read_parameters, which adds the splitting into lines, the
 * facts about the file and the rule that a later line replaces an earlier one. Odd lines are
 * expected to give a definite result, not an error.
 */
#include "run/settings/parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

struct LineCase {
    std::string line;
    int dim_epi;
    double alpha;
    std::string infile;
    std::string outfile;
};

// Each line applied to the defaults.
const LineCase LINE_CASES[] = {
    {"alpha = 0.05", 2, 0.05, "", ""},
    {"alpha 5e-2", 2, 0.05, "", ""},
    {"alpha = .05", 2, 5.0, "", ""},
    {"alpha = -0.01", 2, 0.01, "", ""},
    {"alpha", 2, 0.0, "", ""},
    {"alphabet 0.1", 2, 0.1, "", ""},
    {"Alpha = 0.05", 2, 0.0, "", ""},
    {" alpha = 0.05", 2, 0.0, "", ""},
    {"alpha 0x10", 2, 0.0, "", ""},
    {"alpha 1e", 2, 1.0, "", ""},
    {"dim_epi = 2", 2, 0.0, "", ""},
    {"dim_epi 2.5", 2, 0.0, "", ""},
    {"dim_epi = two", 0, 0.0, "", ""},
    {"dim_epi 3", 3, 0.0, "", ""},
    {"dim_epi 4294967298", 2147483647, 0.0, "", ""},
    {"infile data.csv", 2, 0.0, "data.csv", ""},
    {"infile\tdata.csv", 2, 0.0, "data.csv", ""},
    {"infile \"data.csv\"", 2, 0.0, "data.csv", ""},
    {"outfile \"my results.txt\"", 2, 0.0, "", "my"},
    {"outfile = result.txt", 2, 0.0, "", "="},
    {"outfile=result.txt", 2, 0.0, "", "=result.txt"},
    {"infile2 x.csv", 2, 0.0, "2", ""},
    {"infile", 2, 0.0, "", ""},
    {"infile   ", 2, 0.0, "", ""},
    {"# infile x.csv", 2, 0.0, "", ""},
    {"", 2, 0.0, "", ""},
};

// A number begins at its first digit, so a sign or point before it is lost: ".05" gives 5 and
// "-0.01" gives 0.01. With no digit it is 0, as in "dim_epi = two". 4294967298 is 2 above 2^32 and
// must stop at 2147483647, not wrap to 2. These keys match as bare beginnings: "alphabet 0.1" sets
// alpha, and "infile2 x.csv" gives the path "2".
TEST(ParameterLines, EachLineOfTheTableSetsWhatItShould) {
    for (const LineCase& c : LINE_CASES) {
        Parameters params;
        apply_parameter_line(c.line, params);
        EXPECT_EQ(params.dim_epi, c.dim_epi) << c.line;
        // Compared with no tolerance: the text must convert to the very same double as the
        // literal.
        EXPECT_EQ(params.alpha, c.alpha) << c.line;
        EXPECT_EQ(params.infile, c.infile) << c.line;
        EXPECT_EQ(params.outfile, c.outfile) << c.line;
    }
}

// The data settings: a path like infile, numbers like alpha; a number that
// is absent stays unset, which is not the same as 0. Their keys must end
// where a word ends.
struct DataLineCase {
    std::string line;
    std::string phenotypes;
    // A key without a number still counts as set: the line "maf" gives 0.0, not nullopt.
    std::optional<double> maf, geno;
};

// A digit ends the key's word, so "maf0.05" sets maf, but a letter or underscore carries the word
// on, so "mafia" and "geno_rate" set nothing. The number then follows alpha's rule: "geno=-0.2"
// gives 0.2.
const DataLineCase DATA_LINE_CASES[] = {
    {"phenotypes p.txt", "p.txt", std::nullopt, std::nullopt},
    {"phenotypes\t\"study/p.txt\"", "study/p.txt", std::nullopt, std::nullopt},
    {"phenotypes", "", std::nullopt, std::nullopt},
    {"maf 0.05", "", 0.05, std::nullopt},
    {"maf = 1e-2", "", 0.01, std::nullopt},
    {"maf = .01", "", 1.0, std::nullopt},
    {"maf", "", 0.0, std::nullopt},
    {"geno 0.1", "", std::nullopt, 0.1},
    {"geno=-0.2", "", std::nullopt, 0.2},
    {"geno=0.1", "", std::nullopt, 0.1},
    {"maf0.05", "", 0.05, std::nullopt},
    // Lines that merely begin with the letters of a data key set nothing.
    {"genotypes from chip 2", "", std::nullopt, std::nullopt},
    {"mafia 0.1", "", std::nullopt, std::nullopt},
    {"phenotypes_file p.txt", "", std::nullopt, std::nullopt},
    {"geno_rate 0.1", "", std::nullopt, std::nullopt},
    {"MAF 0.05", "", std::nullopt, std::nullopt},
    {" geno 0.1", "", std::nullopt, std::nullopt},
};

TEST(ParameterLines, DataSettingsReadLikePathsAndNumbers) {
    for (const DataLineCase& c : DATA_LINE_CASES) {
        Parameters params;
        apply_parameter_line(c.line, params);
        EXPECT_EQ(params.phenotypes, c.phenotypes) << c.line;
        EXPECT_EQ(params.maf, c.maf) << c.line;
        EXPECT_EQ(params.geno, c.geno) << c.line;
        EXPECT_EQ(params.infile, "") << c.line;
        EXPECT_EQ(params.alpha, 0.0) << c.line;
    }
}

TEST(ParameterFile, LastLineOfAKeyWinsAndCrLfReadsLikeLf) {
    ScratchDir dir;
    // The last line has no line end and must still be read. A carriage return left on a line would
    // show as an extra character in the paths.
    dir.write("p.txt", "infile a.csv\r\nalpha 0.5\r\n# comment\r\ninfile b.csv\r\noutfile out.txt\r\nthreads 3");
    Parameters params;
    read_parameters(dir.file("p.txt"), params);
    EXPECT_EQ(params.infile, "b.csv");
    EXPECT_EQ(params.outfile, "out.txt");
    EXPECT_EQ(params.alpha, 0.5);
    EXPECT_EQ(params.threads, 3);
    EXPECT_EQ(params.dim_epi, 2);
}

// The two settings of long runs, read like `threads` and `outfile`.
TEST(ParameterLines, ProgressIntervalAndCheckpointPath) {
    struct Case {
        std::string line;
        int progress;
        std::string checkpoint;
    };
    // The empty line shows the defaults, 50 and no path. "progress" without a number gives 0 and
    // does not leave 50, and a number too large for an int stops at the largest one.
    const Case cases[] = {
        {"", 50, ""},
        {"progress 0", 0, ""},
        {"progress = 7", 7, ""},
        {"progress -3", 3, ""},
        {"progress", 0, ""},
        {"progress 99999999999", 2147483647, ""},
        {"Progress 7", 50, ""},
        {"checkpoint scan.ckpt", 50, "scan.ckpt"},
        {"checkpoint \"run/scan.ckpt\"", 50, "run/scan.ckpt"},
        {"checkpoint", 50, ""},
    };
    for (const Case& c : cases) {
        Parameters params;
        apply_parameter_line(c.line, params);
        EXPECT_EQ(params.progress, c.progress) << c.line;
        EXPECT_EQ(params.checkpoint, c.checkpoint) << c.line;
        EXPECT_EQ(params.threads, 0) << c.line;
    }
}

TEST(ParameterFile, LongLinesAreReadInPiecesOf999Characters) {
    ScratchDir dir;
    // 999 characters of filler, then a piece that begins with a key.
    const std::string filler(999, 'x');
    // The first line has 999 + 10 + 191 = 1200 characters, so its second piece starts exactly at
    // "alpha 0.25" and is read like a line of its own. One character of filler more or less would
    // move the key off the start of the piece, and alpha would stay 0. In the second line "infile
    // " takes 7 of the first 999 characters, which leaves 992 for the path.
    dir.write("p.txt", filler + "alpha 0.25" + std::string(191, ' ') + "\n" + "infile " + std::string(5000, 'a') + "\n");
    Parameters params;
    read_parameters(dir.file("p.txt"), params);
    EXPECT_EQ(params.alpha, 0.25);
    // A path longer than one piece is cut at the piece boundary, never overrun.
    EXPECT_EQ(params.infile, std::string(999 - 7, 'a'));
}

// The two settings of readable output, read like the paths.
TEST(ParameterLines, TableAndMissingCallSettings) {
    struct Case {
        std::string line, tsv, aic_missing;
    };
    // tsv matches as a bare beginning, so "tsvfile x" gives "file". The word after aic_missing is
    // stored as written, even "=": reading a line does not judge whether it is a known mode.
    const Case cases[] = {
        {"tsv results.tsv", "results.tsv", ""},
        {"tsv\t\"out.tsv\"", "out.tsv", ""},
        {"tsv = out.tsv", "=", ""},
        {"tsvfile x", "file", ""},
        {"aic_missing drop", "", "drop"},
        {"aic_missing keep", "", "keep"},
        {"aic_missing = drop", "", "="},
        {"aic_missing", "", ""},
        {"aic missing drop", "", ""},
    };
    for (const Case& c : cases) {
        Parameters params;
        apply_parameter_line(c.line, params);
        EXPECT_EQ(params.tsv, c.tsv) << c.line;
        EXPECT_EQ(params.aic_missing, c.aic_missing) << c.line;
        EXPECT_EQ(params.infile, "") << c.line;
        EXPECT_EQ(params.outfile, "") << c.line;
    }
}

// Whether the keys of the two paths occur at all, even with an empty value,
// and whether the file could be read.
TEST(ParameterFile, FactsSayWhichPathKeysOccur) {
    struct Case {
        std::string content;
        bool infile_line, outfile_line;
    };
    // What counts is the key at the very start of a line: a bare "infile" is enough, while "
    // outfile r.txt" with a blank before it does not count.
    const Case cases[] = {
        {"input data.csv\noutput r.txt\n", false, false},
        {"infile\noutfile\n", true, true},
        {"infile d.csv\n outfile r.txt\n", true, false},
        {"outfile=r.txt\n", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("p.txt", c.content);
        Parameters params;
        ParameterFileContent facts;
        read_parameters(dir.file("p.txt"), params, &facts);
        // An empty file still counts as opened, which tells it apart from the missing one below.
        EXPECT_TRUE(facts.opened) << c.content;
        EXPECT_EQ(facts.infile_line, c.infile_line) << c.content;
        EXPECT_EQ(facts.outfile_line, c.outfile_line) << c.content;
    }
    ScratchDir dir;
    Parameters params;
    ParameterFileContent facts;
    EXPECT_FALSE(read_parameters(dir.file("none.txt"), params, &facts));
    EXPECT_FALSE(facts.opened);
}

TEST(ParameterFile, TextStopsAtANulByte) {
    ScratchDir dir;
    // The length is given because a plain literal would end at the NUL. The path line has 12
    // characters, the NUL, "junk" and a line end, 18 in all, and the alpha line adds 10.
    dir.write("p.txt", std::string("infile a.csv\0junk\nalpha 0.5\n", 28));
    Parameters params;
    read_parameters(dir.file("p.txt"), params);
    // Only the rest of that line is lost; the line after it is read as usual.
    EXPECT_EQ(params.infile, "a.csv");
    EXPECT_EQ(params.alpha, 0.5);
}

// The report's path is read like the results file's, from a line that
// starts with its key as a whole word: an older file's "reported ..." line
// sets nothing.
TEST(ParameterLines, ReportPathIsReadLikeTheResultsPath) {
    // A letter or underscore after report makes it another word, but = ends the word and stays in
    // the value: "report=r.html" gives "=r.html", and "report = r.html" gives "=" alone.
    const std::pair<const char*, const char*> cases[] = {
        {"report report.html", "report.html"},
        {"report\t\"out/r.html\"", "out/r.html"},
        {"report = r.html", "="},
        {"report", ""},
        {"reports r.html", ""},
        {"reported by the lab", ""},
        {"report_file r.html", ""},
        {"report=r.html", "=r.html"},
        {" report r.html", ""},
        {"outfile r.html", ""},
    };
    for (const auto& c : cases) {
        Parameters params;
        apply_parameter_line(c.first, params);
        EXPECT_EQ(params.report, c.second) << c.first;
        EXPECT_EQ(params.infile, "") << c.first;
    }
}

}  // namespace
