// The kind each reader gives its failures: what cannot be opened is io, what
// cannot be read as its format is malformed input, and what reads well but
// does not fit together is inconsistent input. One case per reader and kind;
// the messages themselves are the readers' own tests'.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "data/csv_loader.h"
#include "data/load_genotype_data.h"
#include "data/phenotype_file.h"
#include "data/plink_loader.h"
#include "support/failure_text.h"
#include "support/run_program.h"

namespace {

// Two variants here and four samples in FAM fix the size BED must have: at two bits a call, four
// samples fill one byte, so 3 magic bytes + 2 variants * 1 byte = 5 bytes. Adding a line to either
// text means resizing BED too.
const std::string BIM = "1 a 0 100 A G\n1 b 0 200 A G\n";
const std::string FAM = "f1 s1 0 0 1 1\nf2 s2 0 0 1 2\nf3 s3 0 0 1 1\nf4 s4 0 0 1 2\n";
// Two variants of four samples: the magic number, SNP-major, one byte each.
const std::string BED = std::string("\x6c\x1b\x01", 3) + std::string("\x00\xff", 2);
// One variant with calls for s1 and s2, the sample names that the phenotype lines in the tests
// below use in their second column.
const std::string VCF =
    "##fileformat=VCFv4.2\n##contig=<ID=1>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\n"
    "1\t100\ta\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\n";

// Writes nothing itself: the caller puts d.vcf into the directory first, or leaves it out to test
// a missing file. The format comes from the name's ending, so it is vcf either way. An empty
// phenotypes string stands for no phenotype file. The loaded data and the report are dropped; only
// the failure is returned.
Failure load_vcf(const ScratchDir& dir, const std::string& phenotypes) {
    DataSettings settings;
    settings.phenotypes = phenotypes;
    settings.format = data_format_of(dir.file("d.vcf"));
    GenotypeData data;
    LoadReport report;
    return load_genotype_data(dir.file("d.vcf"), settings, data, report);
}

TEST(FailureKinds, EachReaderNamesWhatWentWrong) {
    struct Case {
        const char* what;
        // The lambdas capture nothing; each gets its directory as an argument, so the loop can
        // hand every case a new one.
        std::function<Failure(const ScratchDir& dir)> load;
        ErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"a data table that is not there",
         [](const ScratchDir& dir) {
             GenotypeData data;
             return parse_genotype_csv(dir.file("none.csv"), data);
         },
         ErrorKind::io},
        {"a data table with a genotype code out of range",
         [](const ScratchDir& dir) {
             // The 7 in the second row is the only change from the table that loads in
             // TheSoundFilesLoad, which has a 2 there.
             dir.write("d.csv", "a,b,class\n0,1,0\n0,7,1\n");
             GenotypeData data;
             return parse_genotype_csv(dir.file("d.csv"), data);
         },
         ErrorKind::malformed_input},
        {"a fileset without its .bed",
         [](const ScratchDir& dir) {
             GenotypeData data;
             return parse_plink_fileset(dir.file("none.bed"), data);
         },
         ErrorKind::io},
        {"a .bed with the wrong magic number",
         [](const ScratchDir& dir) {
             // Three bytes, as long as the magic number, but with other values.
             dir.write("x.bed", "abc");
             dir.write("x.bim", BIM);
             dir.write("x.fam", FAM);
             GenotypeData data;
             return parse_plink_fileset(dir.file("x.bed"), data);
         },
         ErrorKind::malformed_input},
        {"a .bed of another size than its .bim and .fam ask",
         [](const ScratchDir& dir) {
             // 6 bytes where 5 are due, with the magic number intact so that only the size is off.
             // The count and character form is needed because appending the literal "\0" would add
             // nothing.
             dir.write("x.bed", BED + std::string(1, '\0'));
             dir.write("x.bim", BIM);
             dir.write("x.fam", FAM);
             GenotypeData data;
             return parse_plink_fileset(dir.file("x.bed"), data);
         },
         ErrorKind::inconsistent_input},
        {"a phenotype file that is not there",
         [](const ScratchDir& dir) {
             PhenotypeTable table;
             return read_phenotype_file(dir.file("none.txt"), table);
         },
         ErrorKind::io},
        {"a phenotype line of two columns",
         [](const ScratchDir& dir) {
             PhenotypeTable table;
             // The text is passed in directly, so p.txt is never written.
             return parse_phenotype_text(dir.file("p.txt"), "f1 s1\n", table);
         },
         ErrorKind::malformed_input},
        {"a sample on two phenotype lines",
         [](const ScratchDir& dir) {
             PhenotypeTable table;
             return parse_phenotype_text(dir.file("p.txt"), "f1 s1 1\nf1 s1 2\n", table);
         },
         ErrorKind::inconsistent_input},
        {"a VCF file without a phenotype file",
         [](const ScratchDir& dir) {
             dir.write("d.vcf", VCF);
             return load_vcf(dir, "");
         },
         ErrorKind::inconsistent_input},
        {"a VCF file that is not there",
         [](const ScratchDir& dir) {
             // The phenotype file is written so that the VCF is the only file missing.
             dir.write("p.txt", "f1 s1 1\nf2 s2 2\n");
             return load_vcf(dir, dir.file("p.txt"));
         },
         ErrorKind::io},
        {"a VCF file that is no VCF",
         [](const ScratchDir& dir) {
             // A data table under a .vcf name: the ending still selects the VCF reader, which then
             // meets the wrong content.
             dir.write("d.vcf", "a,b,class\n0,1,0\n");
             dir.write("p.txt", "f1 s1 1\nf2 s2 2\n");
             return load_vcf(dir, dir.file("p.txt"));
         },
         ErrorKind::malformed_input},
        {"a phenotype file beside a data table",
         [](const ScratchDir& dir) {
             dir.write("d.csv", "a,b,class\n0,1,0\n0,2,1\n");
             DataSettings settings;
             // p.txt is named but never written. Expecting inconsistent_input rather than io thus
             // also requires that the pairing is refused before the phenotype file is opened.
             settings.phenotypes = dir.file("p.txt");
             settings.format = data_format_of(dir.file("d.csv"));
             GenotypeData data;
             LoadReport report;
             return load_genotype_data(dir.file("d.csv"), settings, data, report);
         },
         ErrorKind::inconsistent_input},
    };
    for (const Case& c : cases) {
        // Made anew on each pass, so a d.vcf or x.bed from an earlier case cannot stand in for a
        // file that a later case needs to be missing.
        ScratchDir dir;
        const Failure failure = c.load(dir);
        // An assertion, not an expectation, because the next lines dereference the failure. It
        // ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(error_kind_name(failure->kind), std::string(error_kind_name(c.kind)))
            << c.what << ": " << failure->message;
        // All three kinds in the table share exit status 1.
        EXPECT_EQ(exit_status(failure->kind), 1) << c.what;
    }
}

// The sound versions of the same files load, so that each case above fails
// for the one fault it names.
TEST(FailureKinds, TheSoundFilesLoad) {
    ScratchDir dir;
    dir.write("x.bed", BED);
    dir.write("x.bim", BIM);
    dir.write("x.fam", FAM);
    dir.write("d.csv", "a,b,class\n0,1,0\n0,2,1\n");
    dir.write("d.vcf", VCF);
    dir.write("p.txt", "f1 s1 1\nf2 s2 2\n");
    GenotypeData data;
    EXPECT_TRUE(ok(parse_plink_fileset(dir.file("x.bed"), data)));
    EXPECT_TRUE(ok(parse_genotype_csv(dir.file("d.csv"), data)));
    const Failure vcf = load_vcf(dir, dir.file("p.txt"));
    // The message is only evaluated when the expectation fails, that is, when there is a failure
    // to dereference.
    EXPECT_FALSE(vcf) << vcf->message;
}

}  // namespace
