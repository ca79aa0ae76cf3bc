// The real program's output for people and programs: long names kept apart
// in the results file, the tab-separated table read back and checked against
// the results file and against exact recomputation, the notes on likely
// mistakes and the closing summary on standard error, and --help and
// --version, which touch nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/literal_aic.h"
#include "data/csv_loader.h"
#include "report/results_file.h"
#include "report/tsv_table.h"
#include "run/settings/usage.h"
#include "stats/chi_square_score.h"
#include "stats/contingency_table.h"
#include "stats/k2_score.h"
#include "support/end_to_end.h"
#include "support/failure_text.h"
#include "support/same_bits.h"

namespace {

// Splits by getline, so empty parts in the middle are kept but a separator at the very end adds no
// last empty part: "a\t\tb" gives three parts, "a\t" gives one, and empty text gives none.
// read_tsv counts on the kept parts, because a field is found by its position.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The line end that closes a text gives no extra empty line here, while blank lines inside it come
// back as empty strings. That is why the readers of the results file below skip empty lines
// themselves.
std::vector<std::string> lines_of(const std::string& text) { return split(text, '\n'); }

// The table goes to a file by shell redirection inside the folder of the case. The return type has
// to be void for ASSERT_EQ, and a failed assertion leaves only this function: the caller goes on,
// with the failure already recorded.
void generate(const ScratchDir& dir, const std::string& args, const std::string& name = "data.csv") {
    const ProgramRun generated = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > " + name);
    ASSERT_EQ(generated.exit_status, 0) << args;
}

// The data file with its header replaced by `names` (loci, then the class).
void rename_columns(const ScratchDir& dir, const std::vector<std::string>& names) {
    // Only the text before the first line end is exchanged; the line end and the rows after it
    // stay byte for byte. The names are joined with commas and without quoting, so there must be
    // one for each column and none may hold a comma. A file without a line end would make substr
    // throw.
    const std::string data = dir.read("data.csv");
    std::string header;
    for (size_t i = 0; i < names.size(); ++i) header += (i ? "," : "") + names[i];
    dir.write("data.csv", header + data.substr(data.find('\n')));
}

// Locus a is 0 but in one case, where it is 2: the fit of (a, b) runs off to
// an AIC that is not a number, which keeps the pair on the front.
const std::string RUNAWAY_FIT =
    "a,b,c,class\n"
    "0,0,2,1\n0,3,0,0\n0,0,0,1\n0,2,0,0\n0,2,1,0\n0,0,1,0\n0,0,2,1\n0,2,0,0\n0,2,1,1\n0,0,2,1\n"
    "0,3,2,0\n0,1,0,1\n0,2,0,1\n0,0,1,1\n0,1,1,1\n0,2,1,1\n0,1,0,1\n0,2,0,0\n0,0,1,1\n2,3,2,1\n"
    "0,2,0,0\n0,0,1,0\n0,3,1,0\n0,2,1,1\n0,1,1,0\n0,0,2,0\n0,2,2,0\n0,0,1,0\n0,2,1,0\n0,0,1,0\n"
    "0,2,2,1\n0,0,1,1\n0,2,0,1\n0,0,1,0\n0,3,1,0\n0,2,1,0\n0,2,2,0\n0,2,0,1\n0,1,1,1\n0,2,2,0\n";

// ---------------------------------------------------------------------------
// Long names

TEST(ReadableOutput, LongNamesAreFollowedByOneBlankInBothTables) {
    // The lengths stand on both sides of the column width of ten: 9, 10, 11, 19 and 3 characters.
    // The name of exactly ten is the boundary case, since padding to ten alone would leave no
    // blank after it. The last entry names the class column and appears in no pair.
    const std::vector<std::string> names = {"rs1234567", "rs00006006", "rs000480481", "chr1:123456:A:G_x19",
                                            "rs2", "class"};
    // Every locus is on the front: the second table has all ten pairs.
    const RunOutcome run = run_case(RunCase("long names")
                                        .prepared([&](const ScratchDir& d) {
                                            // The order of these two steps matters: rename_columns
                                            // reads the data.csv that generate has just written.
                                            // Five loci and the class column make the six names.
                                            generate(d, "--loci 5 --samples 400 --seed 4 --planted 1,2 --effect 3");
                                            rename_columns(d, names);
                                        })
                                        .file("parameters.txt", "alpha 1e6\ninfile data.csv\noutfile results.txt\n")
                                        .same_as_oracle());
    // Without a finished run the row checks below would only add failures about an absent or
    // partial results file, so the test ends here with the console text.
    ASSERT_EQ(run.exit_status, 0) << run.console;
    // Every row of both tables: each name of ten characters or more ends in
    // one blank, a shorter one is padded to ten.
    std::map<std::string, std::string> field;
    // The expected text of a name with its blanks: "rs1234567" gets one blank to reach ten, "rs2"
    // gets seven, and "rs00006006", already ten long, gets one and takes up eleven characters.
    for (const std::string& name : names) field[name] = name.size() >= 10 ? name + " " : name + std::string(10 - name.size(), ' ');
    // in_final tells which of the two tables the loop is in. Rows are counted over both, so the
    // checks after the loop can tell the second table's rows from the total.
    int rows = 0, final_rows = 0;
    bool in_final = false;
    for (const std::string& line : lines_of(run.results)) {
        // This test has to come before the skip below, which also drops this heading because it
        // begins with "The ".
        if (line == "The final results:") in_final = true;
        // What is left after this line is data rows: blank lines, the titles that begin with "The
        // " and the column headings that begin with "Loci 1" are passed over.
        if (line.empty() || line.rfind("The ", 0) == 0 || line.rfind("Loci 1", 0) == 0) continue;
        bool matched = false;
        // Tries each ordered pair of names, because the row itself cannot be cut at blanks without
        // assuming the layout under test. The character after both padded names must not be a
        // blank, so one blank too many fails just as a missing one does.
        for (const std::string& first : names)
            for (const std::string& second : names)
                if (line.rfind(field[first] + field[second], 0) == 0 &&
                    line[field[first].size() + field[second].size()] != ' ')
                    matched = true;
        EXPECT_TRUE(matched) << line;
        ++rows;
        // The bool adds 1 for a row of the second table and 0 for one of the first.
        final_rows += in_final;
    }
    // Five loci make 5 * 4 / 2 = 10 pairs, each of which should be a row of the second table.
    EXPECT_EQ(final_rows, 10);
    // Holds only if the first table had at least one row too, so the name check has covered both.
    EXPECT_GT(rows, final_rows);
}

// ---------------------------------------------------------------------------
// The table for programs

struct TsvLine {
    // The members are grouped by type and not in column order, so read_tsv has to fill them in
    // this order. Columns that no test compares with anything, such as maf1 or p_interaction, are
    // left out.
    std::string first, second;
    double k2, aic, chi_square, p_value;
    bool on_front, significant;
    double n_called;
    std::string fit;
};

// A reader as a user would write one: the header, then tab-separated fields,
// numbers by strtod (which takes "nan" and "inf").
std::vector<TsvLine> read_tsv(const std::string& text) {
    // Fails the test through EXPECT and returns what it could read: a function that returns a
    // value cannot use ASSERT. Callers therefore may get fewer rows than the text has lines, and
    // the comparison with the results file then shows the gap as well.
    std::vector<std::string> lines = lines_of(text);
    EXPECT_FALSE(lines.empty());
    // Needed before lines[0] is read, since the failed expectation above does not stop the
    // function.
    if (lines.empty()) return {};
    // The whole header is compared, so a column that is added, renamed or moved fails here before
    // its values can be taken for those of another. It has nineteen names, and the indexes used
    // below count from 0: k2 is 2, on_front 4, n_called 8 and fit 18.
    EXPECT_EQ(lines[0],
              "locus1\tlocus2\tk2\taic\ton_front\tchisq\tp\tsignificant\tn_called\tmaf1\tmaf2\tchrom1\tpos1\t"
              "chrom2\tpos2\tp_locus1\tp_locus2\tp_interaction\tfit");
    std::vector<TsvLine> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], '\t');
        EXPECT_EQ(f.size(), 19u) << lines[i];
        // Leaves out a row of the wrong width, whose failure is already recorded, so that the
        // fixed indexes up to 18 stay inside the vector.
        if (f.size() != 19) continue;
        // strtod stops at the first character it cannot use, so the end pointer must have reached
        // the terminator: "0.5x" gives 0.5 but fails the check. "nan" is accepted as a value,
        // which the rows with such an AIC need.
        const auto number = [](const std::string& s) {
            char* end = nullptr;
            const double v = std::strtod(s.c_str(), &end);
            EXPECT_EQ(*end, '\0') << s;
            return v;
        };
        // Just the two spellings "0" and "1" count; other text records a failure and reads as
        // false.
        const auto flag = [](const std::string& s) {
            EXPECT_TRUE(s == "0" || s == "1") << s;
            return s == "1";
        };
        // A CSV table has no map.
        for (int column : {11, 12, 13, 14}) EXPECT_EQ(f[column], "NA") << lines[i];
        // The indexes jump because TsvLine holds its doubles before its flags: chisq (5) and p (6)
        // come ahead of on_front (4) and significant (7).
        rows.push_back(TsvLine{f[0], f[1], number(f[2]), number(f[3]), number(f[5]), number(f[6]), flag(f[4]),
                               flag(f[7]), number(f[8]), f[18]});
    }
    return rows;
}

// The rows of one table of the results file.
std::vector<std::string> table_rows(const std::string& results, bool final_table) {
    // Walks the text as the test of long names does: rows before the heading "The final results:"
    // belong to the first table, those after it to the second. The rows keep their order and their
    // exact text, blanks included, so they can be compared with the output of format_row.
    std::vector<std::string> rows;
    bool in_final = false;
    for (const std::string& line : lines_of(results)) {
        if (line == "The final results:") in_final = true;
        if (line.empty() || line.rfind("The ", 0) == 0 || line.rfind("Loci 1", 0) == 0) continue;
        if (in_final == final_table) rows.push_back(line);
    }
    return rows;
}

// Each case makes one run and checks its table twice. First the rows are written with format_row
// and compared with both tables of the results file; then the numbers are recomputed from
// data.csv, this time to the last bit, which the shorter numbers of the results file could not
// show.
TEST(ReadableOutput, TsvAgreesWithTheResultsFileAndWithExactRecomputation) {
    struct Case {
        // An empty aic_missing leaves that line out of parameters.txt, so the program uses its
        // default. When data is not empty it is written as data.csv and generator_args is not
        // used.
        const char* what;
        std::string generator_args, alpha, aic_missing;
        std::string data = "";  // instead of generated data
    };
    // The cutoff is alpha divided by the number of pairs, so alpha 1e5 puts it far above 1: with
    // 24 loci it is 1e5 / 276, about 362. Pairs off the front then get rows as well, which the
    // recomputation of K2 and AIC needs. With 16 loci, 100 / 120 is about 0.83, so the p value
    // decides; alpha 0 gives a cutoff of 0.
    const Case cases[] = {
        {"planted pair, many pass", "--loci 24 --samples 500 --seed 21 --planted 3,17 --missing 0.05", "1e5", ""},
        {"complete-case AIC", "--loci 20 --samples 300 --seed 22 --missing 0.2 --planted 2,9", "1e5", "drop"},
        {"rare genotypes", "--loci 16 --samples 150 --seed 9 --rare 1,2,3,7,11", "100", ""},
        {"an AIC that is not a number", "", "1e5", "", RUNAWAY_FIT},
        {"nothing passes", "--loci 10 --samples 100 --seed 23", "0", ""},
    };
    // The cases share this one function, so a failed ASSERT ends the test with the later cases not
    // run, while a failed EXPECT lets them go on. The trace names the case in each failure
    // message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string settings = "alpha " + c.alpha + "\ninfile data.csv\noutfile results.txt\n" +
                                     (c.aic_missing.empty() ? "" : "aic_missing " + c.aic_missing + "\n");
        // The setting adds no console line and changes no byte of the results.
        const RunOutcome run = run_case(RunCase(c.what)
                                            .prepared([&](const ScratchDir& d) {
                                                // Runs before the program does, so data.csv is in
                                                // the folder when parameters.txt points to it.
                                                if (c.data.empty()) generate(d, c.generator_args);
                                                else d.write("data.csv", c.data);
                                            })
                                            .file("parameters.txt", settings + "tsv results.tsv\n")
                                            .same_as_oracle(),
                                        dir);
        ASSERT_EQ(run.exit_status, 0) << run.console;

        // The folder is passed to run_case from outside so that it is still there now: the table,
        // and further down the data file, are read from it after the run.
        const std::vector<TsvLine> rows = read_tsv(dir.read("results.tsv"));
        // The front rows give the first table and the significant rows the
        // second, row for row, once their numbers are written as it writes them.
        std::vector<std::string> front, passed;
        // One row can feed both lists, with different numbers: K2 and AIC for the first table,
        // chi-square and p for the second.
        for (const TsvLine& r : rows) {
            // A pair has a row only if at least one of the two tables has it.
            EXPECT_TRUE(r.on_front || r.significant) << r.first << " " << r.second;
            if (r.on_front) front.push_back(format_row(r.first, r.second, r.k2, r.aic));
            if (r.significant) passed.push_back(format_row(r.first, r.second, r.chi_square, r.p_value));
        }
        // Comparing the vectors checks the order and the number of rows along with their text. A
        // case in which nothing passes compares two empty lists in the line below.
        EXPECT_EQ(front, table_rows(run.results, false));
        EXPECT_EQ(passed, table_rows(run.results, true));

        // Every number recomputed from the data: K2 and AIC of the pairs
        // off the front, chi-square and p of the front's pairs.
        GenotypeData data;
        std::string error;
        ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), data), error)) << error;
        // Maps a name back to its index, which needs the names of the data to be distinct. A name
        // in the table that the data does not have makes locus.at throw, which fails the test.
        std::map<std::string, int> locus;
        for (int l = 0; l < data.locus_count; ++l) locus[data.locus_names[l]] = l;
        const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
        std::vector<int> labels(data.classes.begin(), data.classes.end());
        // previous starts below each possible key, so the first row passes the order check;
        // off_front counts the rows that reach the recomputation of K2 and AIC.
        int previous = -1, off_front = 0;
        for (const TsvLine& r : rows) {
            const int a = locus.at(r.first), b = locus.at(r.second);
            ASSERT_LT(a, b);
            // The key a * locus_count + b grows with the first locus and then with the second:
            // with 24 loci the pair (3, 17) has 89 and (4, 5) has 101. The comparison is strict,
            // so a pair listed twice fails too.
            EXPECT_LT(previous, a * data.locus_count + b) << "rows in pair order";
            previous = a * data.locus_count + b;
            const ContingencyTable table = build_contingency_table(data, Combination{{a, b}});
            const double chi_square = chi_square_score(table, data.class_totals, data.sample_count);
            // Equal bits after the trip through text mean that the file has enough digits to give
            // back the very same double. Two values that are both not a number count as equal,
            // which a plain comparison would refuse.
            EXPECT_TRUE(same_bits_or_both_nan(r.chi_square, chi_square)) << r.first << " " << r.second;
            EXPECT_TRUE(same_bits_or_both_nan(r.p_value, chi_square_p_value(chi_square))) << r.first << " " << r.second;
            // Adds up the cells of the pair's contingency table. The totals are whole counts held
            // in doubles, so the sum is exact and can be compared with EXPECT_EQ.
            double called = 0;
            for (double total : table.cell_totals) called += total;
            EXPECT_EQ(r.n_called, called) << r.first << " " << r.second;
            // An AIC that is not a number is never called a converged fit.
            if (std::isnan(r.aic)) {
                EXPECT_TRUE(r.fit == "separation" || r.fit == "singular" || r.fit == "diverged") << r.fit;
            }
            // The K2 and AIC of a front row were already matched with the first table above, so
            // only the rows that are there for their p value go on from here.
            if (r.on_front) continue;
            ++off_front;
            // The literal AIC functions take plain vectors, one genotype code per sample, in the
            // same sample order as labels.
            std::vector<int> g1(data.sample_count), g2(data.sample_count);
            for (int s = 0; s < data.sample_count; ++s) {
                g1[s] = genotype_code(data, a, s);
                g2[s] = genotype_code(data, b, s);
            }
            // The reference has to treat missing calls as the run did: with "drop" it is the
            // complete-case AIC, otherwise the one computed from all codes.
            const double aic = c.aic_missing == "drop" ? literal_complete_case_aic(g1, g2, labels)
                                                       : literal_aic(g1, g2, labels);
            EXPECT_TRUE(same_bits_or_both_nan(r.k2, k2_score(table, log_factorials))) << r.first << " " << r.second;
            EXPECT_TRUE(same_bits_or_both_nan(r.aic, aic)) << r.first << " " << r.second;
        }
        // Guards against a loop that checked nothing: if each row were on the front, no K2 or AIC
        // would have been recomputed. In the case with three loci, (a, b) and (b, c) are on the
        // front, which leaves (a, c) to be counted here.
        if (c.alpha == "1e5") {
            EXPECT_GT(off_front, 0);
        }
    }
}

// Both output files exist with known text before each run, so leaves can show that a failure of
// either output keeps both as they were. Writes to /dev/full fail with "No space left on device",
// which gives a write error without filling a disk. The last two cases name a path that is already
// in use by the same run, and there the file at that path must survive as well.
TEST(ReadableOutput, TsvIsWrittenOnlyByARunThatSucceeds) {
    struct Case {
        const char* what;
        // The lines added to the common alpha and infile lines; each case sets outfile and tsv
        // here, since the two paths are what the cases vary.
        std::string settings;
        std::string last_line;
    };
    const Case cases[] = {
        // All outputs or none: the results file is not replaced either.
        {"results file on a full disk", "outfile /dev/full\ntsv t.tsv\n",
         "Cannot write the results file \"/dev/full\": No space left on device; no output was replaced"},
        {"tsv on a full disk", "outfile results.txt\ntsv /dev/full\n",
         "Cannot write the tsv file \"/dev/full\": No space left on device; no output was replaced"},
        {"tsv folder missing", "outfile results.txt\ntsv no/such/t.tsv\n",
         "Cannot write the tsv file \"no/such/t.tsv\""},
        {"tsv is the results file", "outfile results.txt\ntsv results.txt\n",
         "The tsv file \"results.txt\" is the results file \"results.txt\""},
        {"tsv is the data file", "outfile results.txt\ntsv data.csv\n",
         "The tsv file \"data.csv\" is the data file \"data.csv\""},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases) {
        table.push_back(RunCase(c.what)
                            .file("data.csv", SEPARATING)
                            .file("parameters.txt", "alpha 0.9\ninfile data.csv\n" + c.settings)
                            .file("t.tsv", "earlier table\n")
                            .file("results.txt", EARLIER)
                            .exits(1)
                            .console_ends("\n" + c.last_line + "\n")
                            // The reason once more on standard error, and nothing else.
                            .errors_is(c.last_line + "\n")
                            .leaves("t.tsv", "earlier table\n")
                            .leaves("results.txt", EARLIER)
                            .leaves("data.csv", SEPARATING));
    }
    run_cases(table);
}

// ---------------------------------------------------------------------------
// Notes and summary

// The lines of standard error that are not notes.
std::vector<std::string> lines_besides_notes(const std::string& errors) {
    // Keeps the remaining lines in their order, so rest[0] is the first line that is not a note.
    // The prefix must stand at the start of the line; "Note: " further in does not count.
    std::vector<std::string> rest;
    for (const std::string& line : lines_of(errors))
        if (line.rfind("Note: ", 0) != 0) rest.push_back(line);
    return rest;
}

// A note is advice and does not decide how the run ends: status is 0 where the program can still
// read its settings and data, and 1 where the data file cannot be read or a needed key is absent.
// The notes are checked apart from the rest of standard error, and same_as_oracle covers the run
// itself.
TEST(ReadableOutput, EachLikelyMistakeGetsItsNoteAndChangesNothingElse) {
    struct Case {
        const char* what;
        // Maps each file name to its text, so a case can leave out data.csv or add a file such as
        // study.bed that only the note is about.
        std::map<std::string, std::string> files;  // parameters.txt among them
        std::string args;
        int status;
        // The expected notes in full. An empty list stands for a run that should give none, as in
        // the first case.
        std::vector<std::string> notes;
    };
    const std::string plain = "alpha 0.05\ninfile data.csv\noutfile results.txt\n";
    const Case cases[] = {
        {"nothing suspicious", {{"parameters.txt", plain}, {"data.csv", SEPARATING}}, "", 0, {}},
        {"alpha = .05",
         {{"parameters.txt", "alpha = .05\ninfile data.csv\noutfile results.txt\n"}, {"data.csv", SEPARATING}},
         "",
         0,
         {"Note: alpha is 5, above 1: a number is read from its first digit, so \".05\" reads as 5; write 0.05"}},
        {"outfile = r.txt",
         {{"parameters.txt", "alpha 0.05\ninfile data.csv\noutfile = r.txt\n"}, {"data.csv", SEPARATING}},
         "",
         0,
         {"Note: the outfile path \"=\" begins with \"=\": a path is read from the first character after the key "
          "and its blanks, so write \"outfile results.txt\", not \"outfile = results.txt\""}},
        {"infile=data.csv",
         {{"parameters.txt", "alpha 0.05\ninfile=data.csv\noutfile results.txt\n"}, {"data.csv", SEPARATING}},
         "",
         1,
         {"Note: the infile path \"=data.csv\" begins with \"=\": a path is read from the first character after "
          "the key and its blanks, so write \"infile data.csv\", not \"infile = data.csv\""}},
        {"misspelt input",
         {{"parameters.txt", "alpha 0.05\ninput data.csv\noutfile results.txt\n"}, {"data.csv", SEPARATING}},
         "",
         1,
         {"Note: parameters.txt has no line starting with \"infile\" (the data file); the keys are dim_epi, "
          "alpha, infile, outfile, threads, tsv, aic_missing, progress, checkpoint, phenotypes, maf, geno, "
          "report, aic_nan, log, firth, mpi_silence, extract, exclude, chr, set_a, set_b, gap, covariates, covariate_names, failed_fits and interaction_alpha, in lower case, each at the start of its line"}},
        {"no outfile line",
         {{"parameters.txt", "alpha 0.05\ninfile data.csv\nOutfile results.txt\n"}, {"data.csv", SEPARATING}},
         "",
         1,
         {"Note: parameters.txt has no line starting with \"outfile\" (the results file); the keys are dim_epi, "
          "alpha, infile, outfile, threads, tsv, aic_missing, progress, checkpoint, phenotypes, maf, geno, "
          "report, aic_nan, log, firth, mpi_silence, extract, exclude, chr, set_a, set_b, gap, covariates, covariate_names, failed_fits and interaction_alpha, in lower case, each at the start of its line",
          "Note: line 3 of parameters.txt, \"Outfile results.txt\", sets nothing: keys are lower case; write "
          "\"outfile results.txt\""}},
        {"text after the number",
         {{"parameters.txt", plain}, {"data.csv", "a,b,class\n0,0,0\n0.7,0,0\n1,1x,1\n1,1,1\n"}},
         "",
         0,
         {"Note: 2 fields of \"data.csv\" have text after the number, which is ignored: the first is line 3, "
          "field 1 (locus a), \"0.7\", read as 0"}},
        {"an extra last column",
         {{"parameters.txt", plain}, {"data.csv", "a,b,class,sex\n0,0,0,1\n0,0,0,1\n1,1,1,1\n1,1,1,1\n"}},
         "",
         0,
         {"Note: every sample of \"data.csv\" has class label 1, none 0: the class is read from the last column, "
          "\"sex\"; is that the case/control column?"}},
        {"no cases",
         {{"parameters.txt", plain}, {"data.csv", "a,b,class\n0,0,0\n1,1,0\n"}},
         "",
         0,
         {"Note: every sample of \"data.csv\" has class label 0, none 1: the class is read from the last column, "
          "\"class\"; is that the case/control column?"}},
        {"infile names the .bim",
         {{"parameters.txt", "alpha 0.05\ninfile study.bim\noutfile results.txt\n"},
          {"study.bim", "1,rs1,0,100,A,G\n"}},
         "",
         0,
         {"Note: infile \"study.bim\" is part of a PLINK fileset but is read as a comma-separated table; write "
          "infile study.bed to read the fileset"}},
        {"infile names the fileset's stem",
         {{"parameters.txt", "alpha 0.05\ninfile study\noutfile results.txt\n"}, {"study.bed", "x"}},
         "",
         1,
         {"Note: infile \"study\" is read as a comma-separated table, but \"study.bed\" exists; write infile "
          "study.bed to read the PLINK fileset"}},
        {"two mistakes at once",
         {{"parameters.txt", "alpha .05\ninfile data.csv\noutfile results.txt\n"},
          {"data.csv", "a,b,sex\n0,0,1\n1,1,1\n"}},
         "",
         0,
         {"Note: alpha is 5, above 1: a number is read from its first digit, so \".05\" reads as 5; write 0.05",
          "Note: every sample of \"data.csv\" has class label 1, none 0: the class is read from the last column, "
          "\"sex\"; is that the case/control column?"}},
    };
    std::vector<RunCase> table;
    for (const Case& c : cases) {
        // The check below runs in run_cases, after this loop has ended, so it takes its own copy
        // of the status and does not hold on to c.
        const int status = c.status;
        table.push_back(RunCase(c.what)
                            .files(c.files)
                            .arguments(c.args)
                            .same_as_oracle()
                            .exits(c.status)
                            .notes(c.notes)
                            // Besides the notes, only the closing summary of a
                            // completed run, or the line that ends a failed one.
                            .checked_also([status](const RunOutcome& run, const ScratchDir&) {
                                // A failed ASSERT in here leaves only this lambda. The emptiness
                                // checks come first because rest[0] and console.back() need at
                                // least one line.
                                const std::vector<std::string> rest = lines_besides_notes(run.errors);
                                ASSERT_FALSE(rest.empty());
                                // A finished run may have further summary lines, so only the start
                                // of the first is checked; their full text is compared in
                                // ClosingSummaryOnStandardErrorOnly.
                                if (status == 0) {
                                    EXPECT_EQ(rest[0].rfind("Pairs scored: ", 0), 0u) << rest[0];
                                } else {
                                    // A failed run has exactly one line besides its notes, and it
                                    // repeats the last line of the console.
                                    ASSERT_EQ(rest.size(), 1u) << run.errors;
                                    const std::vector<std::string> console = lines_of(run.console);
                                    ASSERT_FALSE(console.empty());
                                    EXPECT_EQ(rest[0], console.back()) << run.errors;
                                }
                            }));
    }
    run_cases(table);
}

// errors_is in the first two cases compares standard error as a whole, so one note too many fails
// them. In the second, b has the missing code 3 in five of the 40 samples: 35 are called at both
// loci, 87.5% and so under the 90% of the note, and b's missing share of 0.125 is just above the
// geno of 0.12 that the note proposes.
TEST(ReadableOutput, ClosingSummaryOnStandardErrorOnly) {
    run_cases({
        // One pair (a, b): K2 2 ln 3, AIC 8 + 8 ln 2, chi-square 4, p
        // 0.857123, which passes alpha / 1.
        RunCase("one pair")
            .file("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile results.txt\ntsv results.tsv\n")
            .file("data.csv", SEPARATING)
            .errors_is("Pairs scored: 1\n"
                       "Class: the last column, \"class\", 2 cases (1) and 2 controls (0)\n"
                       "Front: 1 pair, 0 of them with an AIC that is not a number\n"
                       "Loci on the front: 2\n"
                       "Bonferroni cutoff: alpha / pairs = 0.9 / 1 = 0.9\n"
                       "Passed the screen: 1 pair of 1 tested\n"
                       "Results: results.txt\n"
                       "Table for programs: results.tsv\n")
            .console_lacks("Pairs scored"),
        // A front pair whose AIC is not a number (the results file shows nan).
        RunCase("a front pair whose AIC is not a number")
            .file("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile results.txt\n")
            .file("data.csv", RUNAWAY_FIT)
            .file_has("results.txt", "a         b         26.2539             nan")
            .errors_is("Pairs scored: 3\n"
                       "Class: the last column, \"class\", 19 cases (1) and 21 controls (0)\n"
                       "Front: 2 pairs, 1 of them with an AIC that is not a number\n"
                       "Loci on the front: 3\n"
                       "Bonferroni cutoff: alpha / pairs = 0.9 / 3 = 0.3\n"
                       "Passed the screen: 0 pairs of 3 tested\n"
                       "Results: results.txt\n"
                       // After the summary, the note on such pairs: locus a
                       // is 0 but in one sample, which has the missing code
                       // at b, so g1*g2 = 3*g1 on every sample and the
                       // design has rank 3.
                       "Note: 1 of the 2 pairs of the front has an AIC that is not a number because of too few "
                       "distinct joint genotypes for the model's four coefficients (genotypes that never meet), "
                       "which makes the design singular; raise maf (maf not set, geno not set); with aic_missing "
                       "keep a missing call enters the model as the code 3, so a locus missing in most samples does "
                       "this too: lower geno, or set aic_missing drop\n"
                       // Missing calls of b and c leave 35 of the 40 samples
                       // called at both loci of the worst front pair.
                       "Note: 2 of the 2 pairs of the front are called at both loci in fewer than 90% of the "
                       "samples (the fewest in 35 of 40); K2 counts only the samples called at both loci, so "
                       "missing calls make a pair score better; geno 0.12 would leave out a locus of each of them "
                       "(geno not set)\n"),
        // aic_nan drop: the same data, the pair whose AIC is not a number
        // kept off the front, which leaves (b, c) alone on it.
        RunCase("aic_nan drop")
            .file("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile results.txt\naic_nan drop\n")
            .file("data.csv", RUNAWAY_FIT)
            .checked_also([](const RunOutcome& run, const ScratchDir&) {
                // The pair (a, b) was the one with such an AIC, so once it is kept off the front
                // no number in either table may read nan.
                EXPECT_EQ(run.results.find("nan"), std::string::npos) << run.results;
            })
            .errors_has("Front: 1 pair, 0 of them with an AIC that is not a number\n"
                        "Kept off the front (aic_nan drop): 1 pair whose AIC is not a number: 1 a singular design\n"
                        "Loci on the front: 2\n")
            .errors_has("Note: 1 pair kept off the front (aic_nan drop) had an AIC that is not a number because "
                        "of too few distinct joint genotypes"),
    });
}

// ---------------------------------------------------------------------------
// --help and --version

TEST(ReadableOutput, HelpAndVersionPrintAndTouchNothing) {
    // Help wins over version when both are given, and an argument in front of either, here "x",
    // does not keep it from being answered.
    const struct {
        std::string args;
        std::string output;
    } cases[] = {
        {"--help", usage_text()},       {"-h", usage_text()},         {"--version -h", usage_text()},
        {"x --help", usage_text()},     {"--version", version_text()}, {"x --version", version_text()},
    };
    std::vector<RunCase> table;
    for (const auto& c : cases) {
        // The folder is ready for a complete run with two output files, so a program that went on
        // to run after printing would leave files behind and fail keeps_folder.
        table.push_back(RunCase(c.args)
                            .file("parameters.txt", "alpha 0.05\ninfile data.csv\noutfile results.txt\ntsv results.tsv\n")
                            .file("data.csv", SEPARATING)
                            .arguments(c.args)
                            .console_is(c.output)
                            .errors_is("")
                            .keeps_folder());
    }
    run_cases(table);
    EXPECT_EQ(version_text().rfind("epifront ", 0), 0u);
    // The usage shows the README's example parameters.txt and names every
    // setting of the README's table.
    const std::string readme = read_file(std::string(EPIFRONT_SOURCE_DIR) + "/README.md");
    const size_t section = readme.find("## The parameter file");
    // The first fenced block after the section heading is the example. Adding 4 steps over the
    // three backticks and their line end, so begin is at the first character of the example
    // itself.
    const size_t begin = readme.find("```\n", section) + 4, end = readme.find("```", begin);
    ASSERT_LT(begin, end);
    std::string example;
    // The usage text shows the example indented by two blanks, so each line gets them before the
    // search. The lines are joined again, which makes the search ask for the whole block in one
    // piece.
    for (const std::string& line : lines_of(readme.substr(begin, end - begin))) example += "  " + line + "\n";
    EXPECT_NE(usage_text().find(example), std::string::npos) << example;
    // The table of settings ends at the first blank line after its header row.
    const size_t table_end = readme.find("\n\n", readme.find("| setting |", section));
    std::vector<std::string> keys;
    // Takes the key between the backticks at the start of a row: in "| `alpha` |" the closing one
    // is at position 8, so 8 - 3 = 5 characters from position 3 give "alpha". Rows that do not
    // start this way, such as the header, are passed over.
    for (const std::string& line : lines_of(readme.substr(section, table_end - section)))
        if (line.rfind("| `", 0) == 0) keys.push_back(line.substr(3, line.find('`', 3) - 3));
    // Without a lower bound, a README whose table is no longer found would give no keys and the
    // loop below would pass without checking one.
    EXPECT_GE(keys.size(), 7u);
    // The line end and two blanks before the key and the blank after it make it a whole word at
    // the start of a line, so a key that is only the beginning of a longer word there does not
    // count.
    for (const std::string& key : keys) EXPECT_NE(usage_text().find("\n  " + key + " "), std::string::npos) << key;
}

}  // namespace
