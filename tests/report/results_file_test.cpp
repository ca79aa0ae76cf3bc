/*
 * Pins the text results file byte for byte and checks when its contents reach the path given. The
 * tests of whole files open a ResultsFile, write heads and rows, then close or abandon it; a close
 * that succeeds puts the new text in place of an earlier file, a failed one does not. Write errors
 * are kept in the ResultsFile, so a caller learns of them from close and can read the message
 * afterwards.
 */
#include "report/results_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/failure_text.h"
#include "support/run_program.h"

namespace {

TEST(ResultsRow, FieldsAreLeftJustifiedAndLongOnesWrittenWhole) {
    struct Case {
        const char* first;
        const char* second;
        double a, b;
        std::string row;
    };
    // Names are padded to 10 columns and numbers to 20, with six significant digits as %g gives:
    // 98.7654321 becomes 98.7654, 0.0000123 becomes 1.23e-05. A name of ten letters gets one blank
    // more, so its field is 11 wide. The sign of a NaN is kept.
    const Case cases[] = {
        {"rs1", "rs7", 123.456, 98.7654321, "rs1       rs7       123.456             98.7654             "},
        {"abcdefghij", "klmnopqrst", 1, 2, "abcdefghij klmnopqrst 1                   2                   "},
        {"abcdefghi", "x", 1234.5678, 0.000123456,
         "abcdefghi x         1234.57             0.000123456         "},
        {"a", "b", 0.0000123, 1e100, "a         b         1.23e-05            1e+100              "},
        {"a", "b", 123456789.0, 0.0, "a         b         1.23457e+08         0                   "},
        {"a", "b", INFINITY, -std::nan(""), "a         b         inf                 -nan                "},
    };
    for (const Case& c : cases) EXPECT_EQ(format_row(c.first, c.second, c.a, c.b), c.row);
}

// Names as long as their column or longer are followed by one blank, in
// either table; shorter ones are padded to the column as they always were.
TEST(ResultsFile, LongNamesStaySeparatedInBothTables) {
    struct Case {
        std::string first, second;  // names of 9, 10, 11 and 19 characters
        std::string row;           // the two name fields of the row
    };
    // Nine characters leave one blank of the ten columns, so rs1234567 looks the same padded or
    // separated; rs00006006 fills its column and needs the extra blank, without which it would run
    // into the next field.
    const std::string n9 = "rs1234567", n10 = "rs00006006", n11 = "rs000480481", n19 = "chr1:123456:A:G_x19";
    const Case cases[] = {
        {n9, n9, "rs1234567 rs1234567 "},
        {n10, n9, "rs00006006 rs1234567 "},
        {n9, n10, "rs1234567 rs00006006 "},
        {n10, n11, "rs00006006 rs000480481 "},
        {n11, n19, "rs000480481 chr1:123456:A:G_x19 "},
        {n19, "a", "chr1:123456:A:G_x19 a         "},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        ResultsFile file;
        ASSERT_TRUE(ok(open_results_file(file, dir.file("r.txt"))));
        write_nondominated_head(file);
        write_row(file, c.first, c.second, 1376.11, 2763.65);
        write_final_table_head(file);
        write_row(file, c.first, c.second, 69.3653, 6.57308e-12);
        ASSERT_TRUE(ok(close_results_file(file)));
        EXPECT_EQ(dir.read("r.txt"),
                  "The nondominated results:\n"
                  "Loci 1    Loci 2    K2 score            AIC score           \n" +
                      c.row + "1376.11             2763.65             \n"
                              "\n"
                              "The final results:\n"
                              "Loci 1    Loci 2    Chi-square score    Pvalue              \n" +
                      c.row + "69.3653             6.57308e-12         \n")
            << c.first << " " << c.second;
    }
}

TEST(ResultsFile, HeadsOfBothTables) {
    ScratchDir dir;
    ResultsFile file;
    ASSERT_TRUE(ok(open_results_file(file, dir.file("r.txt"))));
    write_nondominated_head(file);
    write_final_table_head(file);
    ASSERT_TRUE(ok(close_results_file(file)));
    EXPECT_EQ(dir.read("r.txt"),
              "The nondominated results:\n"
              "Loci 1    Loci 2    K2 score            AIC score           \n"
              "\n"
              "The final results:\n"
              "Loci 1    Loci 2    Chi-square score    Pvalue              \n");
}

TEST(ResultsFile, WritabilityCheckChangesNothing) {
    ScratchDir dir;
    dir.write("old.txt", "keep");
    EXPECT_TRUE(results_file_writable(dir.file("old.txt")));
    EXPECT_EQ(dir.read("old.txt"), "keep");
    // The answer is yes for a path that has no file yet, and asking must not leave one there.
    EXPECT_TRUE(results_file_writable(dir.file("new.txt")));
    EXPECT_FALSE(dir.exists("new.txt"));
    EXPECT_FALSE(results_file_writable(""));
    EXPECT_FALSE(results_file_writable(dir.file("no/such/folder.txt")));
    EXPECT_FALSE(results_file_writable(dir.path()));
}

// The earlier file is whole until the new one is: an abandoned or failed
// file leaves it as it was.
TEST(ResultsFile, EarlierFileStaysUntilTheNewOneIsWhole) {
    ScratchDir dir;
    dir.write("r.txt", "earlier\n");
    ResultsFile file;
    ASSERT_TRUE(ok(open_results_file(file, dir.file("r.txt"))));
    write_nondominated_head(file);
    // The head written so far does not show at the path while the file is open.
    EXPECT_EQ(dir.read("r.txt"), "earlier\n");
    abandon_results_file(file);
    EXPECT_EQ(dir.read("r.txt"), "earlier\n");

    ResultsFile failed;
    ASSERT_TRUE(ok(open_results_file(failed, dir.file("r.txt"))));
    write_nondominated_head(failed);
    // A failure is planted by hand: no write went wrong here, yet close must refuse and keep the
    // earlier file because an error is already recorded.
    failed.output.failure = Error{ErrorKind::io, "Cannot write the results file: found earlier"};
    EXPECT_FALSE(ok(close_results_file(failed)));
    EXPECT_EQ(dir.read("r.txt"), "earlier\n");

    ResultsFile whole;
    ASSERT_TRUE(ok(open_results_file(whole, dir.file("r.txt"))));
    write_final_table_head(whole);
    ASSERT_TRUE(ok(close_results_file(whole)));
    // The text opens with a newline since the final head brings its own blank line, here with no
    // first table before it.
    EXPECT_EQ(dir.read("r.txt"), "\nThe final results:\nLoci 1    Loci 2    Chi-square score    Pvalue              \n");
}

// /dev/full is a Linux device that can be opened but fails writes for lack of space, so open
// succeeds and the error shows at close.
TEST(ResultsFile, AFullDiskIsReported) {
    ResultsFile file;
    ASSERT_TRUE(ok(open_results_file(file, "/dev/full")));
    write_nondominated_head(file);
    EXPECT_FALSE(ok(close_results_file(file)));
    EXPECT_EQ(failure_message(results_file_failure(file)), "Cannot write the results file \"/dev/full\": No space left on device");
}

}  // namespace
