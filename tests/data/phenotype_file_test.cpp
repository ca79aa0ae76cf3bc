// The phenotype-file reader: what each layout of a line gives, and every
// refusal with its exact line.

#include "data/phenotype_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/run_program.h"
#include "support/failure_text.h"

namespace {

// Drives the phenotype reader through a table of texts it accepts and a table of texts it refuses,
// then through real files, the sex column and the 0/1 coding. A text goes in under the made-up
// name p.txt; a result, an error string and a table keyed by IID come out. Accepted texts are
// checked entry by entry, refused ones by their whole message and an empty table. The two case
// tables run under SCOPED_TRACE, so a failure names its case.
struct Entry {
    // The label is one less than the file's code: 1 gives 0 (control) and 2 gives 1 (case). A code
    // of 0, -9 or NA gives PHENOTYPE_MISSING, and the sample still gets an entry.
    int label;
    size_t line;
};

struct ReadCase {
    const char* what;
    std::string text;
    std::map<std::string, Entry> expected;
};

// The byte-order mark is a literal of its own wherever an F or f follows it, because a \x escape
// takes in as many hex digits as it finds and would swallow that letter. Before '#' no split is
// needed.
const ReadCase READS[] = {
    {"empty file", "", {}},
    {"header only", "FID IID PHENO\n", {}},
    {"every code", "f a 1\nf b 2\nf c 0\nf d -9\nf e NA\n",
     {{"a", {0, 1}}, {"b", {1, 2}}, {"c", {PHENOTYPE_MISSING, 3}}, {"d", {PHENOTYPE_MISSING, 4}},
      {"e", {PHENOTYPE_MISSING, 5}}}},
    {"header, tabs, blanks, CR LF, no last line end", "FID\tIID\tP\r\n  f1\t a  2 \r\n\n \t\nf2 b 1",
     {{"a", {1, 2}}, {"b", {0, 5}}}},
    // Only the first line that is not blank can be the header.
    {"FID as a family later on", "f x 1\nFID y 2\n", {{"x", {0, 1}}, {"y", {1, 2}}}},
    {"FID first after blank lines", "\n\nFID IID P\nf z 2\n", {{"z", {1, 4}}}},
    // Samples are told apart by IID alone: the FID is not part of the name.
    {"names kept whole", "fam-1 ind_1.a 2\nfam-1 IND_1.A 1\n", {{"ind_1.a", {1, 1}}, {"IND_1.A", {0, 2}}}},
    // PLINK 2 marks its header line as a comment.
    {"PLINK 2 header", "#FID\tIID\tPHENO1\nf a 2\n", {{"a", {1, 2}}}},
    {"byte-order mark before the header", "\xEF\xBB\xBF" "FID IID P\nf a 1\n", {{"a", {0, 2}}}},
    {"byte-order mark before a PLINK 2 header", "\xEF\xBB\xBF#FID IID P\r\nf a 1\r\n", {{"a", {0, 2}}}},
    {"byte-order mark before a sample", "\xEF\xBB\xBF" "f a 2\n", {{"a", {1, 1}}}},
};

TEST(PhenotypeFile, EachLayoutGivesItsEntries) {
    for (const ReadCase& c : READS) {
        SCOPED_TRACE(c.what);
        PhenotypeTable table;
        std::string error;
        ASSERT_TRUE(succeeded(parse_phenotype_text("p.txt", c.text, table), error)) << error;
        // The loop below looks up expected names alone, so an entry too many would show up only in
        // this count.
        ASSERT_EQ(table.size(), c.expected.size());
        for (const auto& [name, entry] : c.expected) {
            const auto found = table.find(name);
            // Must stop the test here: the next lines dereference the iterator, which is not
            // allowed for end().
            ASSERT_NE(found, table.end()) << name;
            EXPECT_EQ(found->second.label, entry.label) << name;
            EXPECT_EQ(found->second.line, entry.line) << name;
        }
    }
}

struct RefusalCase {
    // A std::string rather than a char pointer, so that a text can hold a NUL: the case built with
    // length 12 counts the NUL and the line end after it.
    std::string text;
    const char* message;  // after `Malformed phenotype file "p.txt": `
};

// The order of the cases has no meaning. A duplicate sample is refused even if both its phenotypes
// are missing, and the message gives the line of its first entry. Unprintable bytes are quoted as
// \x escapes, and a long value is cut and ends in dots.
const RefusalCase REFUSALS[] = {
    {"f a 1\nf b\n", "line 2: 2 columns, but a phenotype line has 3 (FID, IID, phenotype) or 4 (FID, IID, phenotype, sex)"},
    {"a\n", "line 1: 1 column, but a phenotype line has 3 (FID, IID, phenotype) or 4 (FID, IID, phenotype, sex)"},
    {"FID IID P Q R\nf a 1 2 0\n", "line 2: 5 columns, but a phenotype line has 3 (FID, IID, phenotype) or 4 (FID, IID, phenotype, sex)"},
    {"f a 1\r\nf b 3\r\n", "line 2: phenotype \"3\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"f a 1.0\n", "line 1: phenotype \"1.0\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"f a -1\n", "line 1: phenotype \"-1\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"f a na\n", "line 1: phenotype \"na\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"f a case\n", "line 1: phenotype \"case\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"f a \x01\xff\n", "line 1: phenotype \"\\x01\\xff\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"f a " + std::string(50, '7') + "\n",
     "line 1: phenotype \"7777777777777777777777777777777777777777...\" is not 1 (control), 2 (case) or missing "
     "(0, -9, NA)"},
    {"f1 a 1\nf2 b 2\n\nf3 a 2\n", "line 4: sample \"a\" is also on line 1"},
    {"f1 a 0\nf2 a -9\n", "line 2: sample \"a\" is also on line 1"},
    {"FID IID P\nFID IID P\n", "line 2: phenotype \"P\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    // Only a first line may be a header, and only at the file's start may
    // the mark stand.
    {"f a 1\n#FID IID P\n", "line 2: phenotype \"P\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"\n\xEF\xBB\xBF" "FID IID P\n", "line 2: phenotype \"P\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {std::string("f a 1\nf b \0\n", 12), "not a text file (it holds a NUL byte)"},
    {std::string(40, '\0'), "not a text file (it holds a NUL byte)"},
};

TEST(PhenotypeFile, RefusesWithOneLineNamingTheLine) {
    for (const RefusalCase& c : REFUSALS) {
        SCOPED_TRACE(c.text);
        PhenotypeTable table;
        std::string error;
        EXPECT_FALSE(succeeded(parse_phenotype_text("p.txt", c.text, table), error));
        EXPECT_EQ(error, std::string("Malformed phenotype file \"p.txt\": ") + c.message);
        EXPECT_TRUE(table.empty());
    }
}

TEST(PhenotypeFile, ReadsARegularFileAndRefusesAnythingElse) {
    ScratchDir dir;
    dir.write("p.txt", "FID IID P\nf a 2\n");
    PhenotypeTable table;
    std::string error;
    ASSERT_TRUE(succeeded(read_phenotype_file(dir.file("p.txt"), table), error)) << error;
    EXPECT_EQ(table.at("a").label, 1);
    // The second name is the scratch folder itself, which exists but is not a regular file; it
    // gets the same message as a missing one.
    for (const char* name : {"missing.txt", "."}) {
        EXPECT_FALSE(succeeded(read_phenotype_file(dir.file(name), table), error));
        EXPECT_EQ(error, "Cannot open the phenotype file \"" + dir.file(name) + "\"");
    }
}

// The fourth column is the sex, as a .fam's fifth or PLINK's --update-sex
// file; under pheno_coding 01, 0 is a control, 1 a case, -9 and NA missing,
// and 2 is refused.
TEST(PhenotypeFile, ReadsTheSexColumnAndTheZeroOneCoding) {
    PhenotypeTable table;
    std::string error;
    ASSERT_TRUE(succeeded(parse_phenotype_text("p.txt", "FID IID PHENO SEX\nf a 1 1\nf b 2 2\nf c 2 0\nf d 1 M\n"
                                                        "f e 1 F\nf g 2 -9\nf h 1\n",
                                               table),
                          error))
        << error;
    // Sample h has three columns in a file where the others have four, so the sex column may be
    // absent line by line and then reads as unknown, like 0 and -9.
    const std::map<std::string, Sex> sexes = {{"a", Sex::male},    {"b", Sex::female},  {"c", Sex::unknown},
                                              {"d", Sex::male},    {"e", Sex::female},  {"g", Sex::unknown},
                                              {"h", Sex::unknown}};
    ASSERT_EQ(table.size(), sexes.size());
    for (const auto& [name, sex] : sexes) EXPECT_EQ(table.at(name).sex, sex) << name;
    EXPECT_EQ(table.at("b").label, 1);

    // The same table is filled again with names it already holds. This must not count as a
    // duplicate, and the old entries must go: c was a case and d a control above, and both are
    // missing now.
    ASSERT_TRUE(succeeded(parse_phenotype_text("p.txt", "f a 0\nf b 1\nf c -9\nf d NA\n", table,
                                               PhenotypeCoding::zero_one),
                          error))
        << error;
    EXPECT_EQ(table.at("a").label, 0);
    EXPECT_EQ(table.at("b").label, 1);
    EXPECT_EQ(table.at("c").label, PHENOTYPE_MISSING);
    EXPECT_EQ(table.at("d").label, PHENOTYPE_MISSING);
    // The message's list of missing codes changes with the coding: 0 is no longer among them,
    // since here it means control.
    EXPECT_FALSE(succeeded(parse_phenotype_text("p.txt", "f a 0\nf b 2\n", table, PhenotypeCoding::zero_one), error));
    EXPECT_EQ(error, "Malformed phenotype file \"p.txt\": line 2: phenotype \"2\" is not 0 (control), 1 (case) or "
                     "missing (-9, NA)");
}

}  // namespace

