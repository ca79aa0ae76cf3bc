// The VCF reader against data whose codes the test knows: tables written by
// the test's own VCF writer as text, BGZF and BCF (and the same tables read
// from CSV), hand-written files with every kind of left-out site and sample,
// and every refusal with its exact line.

#include <gtest/gtest.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/csv_loader.h"
#include "data/vcf_loader.h"
#include "support/genotype_checks.h"
#include "support/run_program.h"
#include "support/vcf_writer.h"
#include "support/failure_text.h"

namespace {

GenotypeTable generated_table(const ScratchDir& dir, const std::string& args) {
    const ProgramRun run = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > generated.csv");
    EXPECT_EQ(run.exit_status, 0) << run.console;
    return parse_simple_genotype_csv(dir.read("generated.csv"));
}

struct Loaded {
    bool ok = false;
    GenotypeData data;
    VcfLeftOut left_out;
    std::string error;
};

Loaded load(const std::string& path, const std::string& phenotypes, int threads = 2,
            uint64_t available = UINT64_MAX, bool simple_calls = true, DosageRule dosage = {}) {
    Loaded loaded;
    VcfReadSettings settings;
    settings.dosage = dosage;
    settings.threads = threads;
    settings.available_bytes = available;
    settings.simple_call_path = simple_calls;
    loaded.ok = succeeded(parse_vcf(path, phenotypes, settings, loaded.data, loaded.left_out), loaded.error);
    return loaded;
}

void expect_same_data(const GenotypeData& vcf, const GenotypeData& csv) {
    EXPECT_EQ(vcf.sample_count, csv.sample_count);
    EXPECT_EQ(vcf.locus_count, csv.locus_count);
    EXPECT_EQ(vcf.column_count, csv.column_count);
    EXPECT_EQ(vcf.words_per_locus, csv.words_per_locus);
    EXPECT_EQ(vcf.planes, csv.planes);
    EXPECT_EQ(vcf.class_plane, csv.class_plane);
    EXPECT_EQ(vcf.classes, csv.classes);
    EXPECT_EQ(vcf.class_totals[0], csv.class_totals[0]);
    EXPECT_EQ(vcf.class_totals[1], csv.class_totals[1]);
    ASSERT_EQ(vcf.locus_names.size(), csv.locus_names.size());
    for (size_t c = 0; c + 1 < csv.locus_names.size(); ++c) EXPECT_EQ(vcf.locus_names[c], csv.locus_names[c]);
    EXPECT_EQ(vcf.locus_names.back(), "PHENOTYPE");
    expect_padding_clear(vcf);
}

// Sample counts around the 64-bit word boundaries, with missing calls, and
// files without sites.
const char* const SHAPES[] = {
    "--loci 5 --samples 1 --seed 3",
    "--loci 7 --samples 63 --seed 4 --missing 0.1",
    "--loci 4 --samples 64 --seed 5 --missing 0.1",
    "--loci 6 --samples 65 --seed 6 --missing 0.2",
    "--loci 9 --samples 203 --seed 8 --missing 0.05 --constant 2 --rare 4 --planted 1,5",
    "--loci 0 --samples 6 --seed 10",
    "--loci 2 --samples 130 --seed 11 --missing 1",
};

TEST(VcfLoader, ReadsTheSameDataAsTheCsvTableAsTextBgzfAndBcf) {
    for (const char* shape : SHAPES) {
        SCOPED_TRACE(shape);
        ScratchDir dir;
        const GenotypeTable table = generated_table(dir, shape);
        dir.write("data.csv", genotype_csv_text(table));
        dir.write("data.vcf", vcf_text(table));
        dir.write("data.pheno", phenotype_text(table.classes));
        convert_vcf(dir.file("data.vcf"), dir.file("data.vcf.gz"), "wz");
        convert_vcf(dir.file("data.vcf"), dir.file("data.bcf"), "wb");

        GenotypeData csv;
        std::string csv_error;
        ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), csv), csv_error)) << csv_error;
        for (const char* name : {"data.vcf", "data.vcf.gz", "data.bcf"}) {
            // One parser, and more parsers than the file has batches; the
            // calls read by the simple path and by htslib.
            for (int threads : {1, 5}) for (bool simple : {true, false}) {
                SCOPED_TRACE(std::string(name) + " threads " + std::to_string(threads) + (simple ? "" : " htslib calls"));
                const Loaded vcf = load(dir.file(name), dir.file("data.pheno"), threads, UINT64_MAX, simple);
                ASSERT_TRUE(vcf.ok) << vcf.error;
                expect_same_data(vcf.data, csv);
                EXPECT_EQ(vcf.left_out.no_phenotype_line + vcf.left_out.missing_phenotype, 0);
                EXPECT_EQ(vcf.left_out.multiallelic + vcf.left_out.non_diploid, 0);
            }
        }
    }
}

// More lines than one batch of a parser holds, so that several rounds of
// batches meet and a left-out site falls into each.
TEST(VcfLoader, ManyBatchesKeepTheSitesInFileOrder) {
    ScratchDir dir;
    const GenotypeTable table = generated_table(dir, "--loci 1300 --samples 70 --seed 12 --missing 0.05");
    std::string text = vcf_text(table);
    // A multi-allelic site after every 97th line of the header and records.
    std::string spoilt;
    size_t at = 0, line = 0;
    int inserted = 0;
    std::string multi = "1\t1\tmulti\tA\tG,T\t.\t.\t.\tGT";
    for (int s = 0; s < 70; ++s) multi += "\t0/2";
    while (at < text.size()) {
        const size_t end = text.find('\n', at) + 1;
        spoilt += text.substr(at, end - at);
        at = end;
        if (++line > 4 && line % 97 == 0) {
            spoilt += multi + "\n";
            ++inserted;
        }
    }
    dir.write("data.vcf", spoilt);
    dir.write("data.pheno", phenotype_text(table.classes));
    dir.write("data.csv", genotype_csv_text(table));
    GenotypeData csv;
    std::string csv_error;
    ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("data.csv"), csv), csv_error)) << csv_error;
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        const Loaded vcf = load(dir.file("data.vcf"), dir.file("data.pheno"), threads);
        ASSERT_TRUE(vcf.ok) << vcf.error;
        expect_same_data(vcf.data, csv);
        EXPECT_EQ(vcf.left_out.multiallelic, inserted);
    }
}

const std::string HEADER =
    "##fileformat=VCFv4.2\n##contig=<ID=1>\n##contig=<ID=X>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\ts4\ts5\ts6\n";

// s2 has no phenotype line, s4 a missing one (-9), s6 NA; a line for a
// sample that is not in the file, a header line and a line with 0 are read
// and change nothing. Kept: s1 (case), s3 (control), s5 (case).
const std::string PHENOTYPES =
    "FID IID PHENO\n"
    "f1 s1 2\n"
    "f3\ts3\t1\r\n"
    "f4 s4 -9\n"
    "\n"
    "f9 absent 2\n"
    "f0 s0 0\n"
    "f5 s5 2\n"
    "f6 s6 NA";

TEST(VcfLoader, LeavesOutSitesAndSamplesAndCountsThem) {
    ScratchDir dir;
    dir.write("p.txt", PHENOTYPES);
    dir.write("x.vcf", HEADER +
                           // kept, every spelling of a call in the kept samples
                           "1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t1|0\t0/0\t./1\t1/1\n"
                           // more than one ALT allele: left out
                           "1\t200\trs2\tA\tG,T\t.\t.\t.\tGT\t0/2\t0/0\t0/0\t0/0\t0/0\t0/0\n"
                           // haploid calls on an autosome: left out (on X a male's
                           // call is a single allele, tests/data/ploidy_rules_test.cpp)
                           "1\t300\trs3\tA\tG\t.\t.\t.\tGT\t1\t0\t0\t1\t0\t1\n"
                           // a haploid call in a left-out sample only: kept
                           "1\t350\trs35\tA\tG\t.\t.\t.\tGT\t1/1\t1\t0|0\t0/0\t0/.\t0/0\n"
                           // a triploid call: left out
                           "1\t400\trs4\tA\tG\t.\t.\t.\tGT\t0/0\t0/0\t0/1/1\t0/0\t0/0\t0/0\n"
                           // no ID: named CHROM:POS:REF:ALT; GT not first
                           "1\t500\t.\tAC\tA\t.\t.\t.\tDP:GT\t7:1/1\t3:0/0\t5:.\t1:0/0\t.:.|.\t2:0/1\n"
                           // no ALT allele: every call 0 or missing
                           "1\t600\t.\tT\t.\t.\t.\t.\tGT\t0/0\t0/0\t./.\t0/0\t0|0\t0/0\n"
                           // no GT at all: every call missing; a long ID kept whole
                           "1\t700\tthis_identifier_is_much_longer_than_nineteen_characters\tA\tG\t.\t.\t.\tDP\t1\t2\t3\t4\t5\t6\n");
    convert_vcf(dir.file("x.vcf"), dir.file("x.bcf"), "wb");
    for (const char* name : {"x.vcf", "x.bcf"}) for (bool simple : {true, false}) {
        SCOPED_TRACE(std::string(name) + (simple ? "" : " htslib calls"));
        const Loaded vcf = load(dir.file(name), dir.file("p.txt"), 2, UINT64_MAX, simple);
        ASSERT_TRUE(vcf.ok) << vcf.error;
        EXPECT_EQ(vcf.left_out.no_phenotype_line, 1);
        EXPECT_EQ(vcf.left_out.missing_phenotype, 2);
        EXPECT_EQ(vcf.left_out.multiallelic, 1);
        EXPECT_EQ(vcf.left_out.non_diploid, 2);
        const GenotypeData& data = vcf.data;
        ASSERT_EQ(data.sample_count, 3);
        ASSERT_EQ(data.locus_count, 5);
        const std::vector<std::string> names = {
            "rs1", "rs35", "1:500:AC:A", "1:600:T:.", "this_identifier_is_much_longer_than_nineteen_characters",
            "PHENOTYPE"};
        EXPECT_EQ(data.locus_names, names);
        const int codes[5][3] = {{1, 1, 3}, {2, 0, 3}, {2, 3, 3}, {0, 3, 0}, {3, 3, 3}};
        for (int c = 0; c < 5; ++c)
            for (int s = 0; s < 3; ++s) EXPECT_EQ(genotype_code(data, c, s), codes[c][s]) << "locus " << c << " sample " << s;
        EXPECT_EQ(data.classes, (std::vector<uint8_t>{1, 0, 1}));
        EXPECT_EQ(data.class_totals[0], 1);
        EXPECT_EQ(data.class_totals[1], 2);
        expect_padding_clear(data);
    }
}

// Each case names the files the test writes and the one line the reader must
// give; %v stands for the data file's path, %p for the phenotype file's.
struct Refusal {
    const char* name;
    std::string vcf;         // written as x.vcf, or as given by `file`
    std::string phenotypes;  // written as p.txt, unless `no phenotype file`
    const char* message;
    const char* file = "x.vcf";
};

const std::string RECORD = "1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t0/0\t0/0\t0/0\t0/0\n";

const Refusal REFUSALS[] = {
    {"no phenotype file", HEADER + RECORD, "", "Cannot open the phenotype file \"%p\""},
    {"phenotype line of 2 columns", HEADER + RECORD, "f1 s1 2\nf2 s2\n",
     "Malformed phenotype file \"%p\": line 2: 2 columns, but a phenotype line has 3 (FID, IID, phenotype) or 4 "
     "(FID, IID, phenotype, sex)"},
    {"phenotype line of 5 columns", HEADER + RECORD, "FID IID P1 P2 P3\nf1 s1 2 1 1\n",
     "Malformed phenotype file \"%p\": line 2: 5 columns, but a phenotype line has 3 (FID, IID, phenotype) or 4 "
     "(FID, IID, phenotype, sex)"},
    {"quantitative phenotype", HEADER + RECORD, "f1 s1 2\nf2 s2 1.5\n",
     "Malformed phenotype file \"%p\": line 2: phenotype \"1.5\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"phenotype 3", HEADER + RECORD, "\n\nf1 s1 3\n",
     "Malformed phenotype file \"%p\": line 3: phenotype \"3\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"duplicate IID", HEADER + RECORD, "f1 s1 2\nf2 s2 1\nf9 s1 1\n",
     "Malformed phenotype file \"%p\": line 3: sample \"s1\" is also on line 1"},
    {"no sample with a phenotype", HEADER + RECORD, "f1 s1 0\nf2 s2 -9\nf7 s7 2\n",
     "No sample of the data file \"%v\" has a case/control phenotype in \"%p\" (4 without a phenotype line, 2 with "
     "a missing phenotype)"},
    {"phenotypes coded 0/1", HEADER + RECORD, "f1 s1 1\nf2 s2 0\nf3 s3 1\nf4 s4 0\n",
     "The phenotype file \"%p\" makes every one of the 2 samples with a phenotype a control (1), none a case (2), "
     "and 2 missing (0, -9 or NA), as a file coded 0 (control) and 1 (case) reads; write 1 for a control and 2 for "
     "a case, or set pheno_coding 01"},
    {"no sample at all",
     "##fileformat=VCFv4.2\n##contig=<ID=1>\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n1\t1\t.\tA\tG\t.\t.\t.\n",
     "f1 s1 2\n", "No sample of the data file \"%v\" has a case/control phenotype in \"%p\" (0 without a phenotype line, 0 with a missing phenotype)"},
    {"duplicate sample name", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\ta\n",
     "f a 1\n", "Malformed VCF file \"%v\": line 2: sample \"a\" occurs twice"},
    {"not a VCF", "rs1,rs2,class\n0,1,1\n", "f s1 1\n", "Malformed VCF file \"%v\": not a VCF or BCF file"},
    {"empty file", "", "f s1 1\n", "Malformed VCF file \"%v\": not a VCF or BCF file"},
    {"no #CHROM line", "##fileformat=VCFv4.2\n##contig=<ID=1>\n", "f s1 1\n",
     "Malformed VCF file \"%v\": no #CHROM header line"},
    {"record before #CHROM", "##fileformat=VCFv4.2\n" + RECORD, "f s1 1\n",
     "Malformed VCF file \"%v\": line 2: a record before the #CHROM line"},
    {"#CHROM line separated by blanks", "##fileformat=VCFv4.2\n#CHROM POS ID REF ALT QUAL FILTER INFO FORMAT s1\n",
     "f s1 1\n", "Malformed VCF file \"%v\": htslib cannot parse the header"},
    {"record of 7 columns", HEADER + RECORD + "1\t200\trs2\tA\tG\t.\t.\n", PHENOTYPES,
     "Malformed VCF file \"%v\": line 8: wrong number of columns"},
    {"GT that is not a number", HEADER + RECORD + RECORD + "1\t300\trs3\tA\tG\t.\t.\t.\tGT\t0/1\tx/1\t0/0\t0/0\t0/0\t0/0\n",
     PHENOTYPES, "Malformed VCF file \"%v\": line 9: a field that htslib cannot parse"},
    {"simple calls, one sample short", HEADER + RECORD + "1\t300\trs3\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t0/0\t0/0\t0/0\n",
     PHENOTYPES, "Malformed VCF file \"%v\": line 8: wrong number of columns"},
    {"ALT allele of a site without one", HEADER + "1\t300\trs3\tA\t.\t.\t.\t.\tGT\t0/1\t0/0\t0/0\t0/0\t0/0\t0/0\n",
     PHENOTYPES, "Malformed VCF file \"%v\": line 7: the GT of sample \"s1\" names allele 1, but the site has 0 ALT alleles"},
    {"allele beyond the ALT alleles", HEADER + "1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t0/2\t0/0\t0/0\t0/0\n",
     PHENOTYPES, "Malformed VCF file \"%v\": line 7: the GT of sample \"s3\" names allele 2, but the site has 1 ALT allele"},
    // Positions count from 1; htslib reads any POS below 1 as 0.
    {"POS 0", HEADER + RECORD + "1\t0\trs2\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t0/0\t0/0\t0/0\t0/0\n", PHENOTYPES,
     "Malformed VCF file \"%v\": line 8: POS below 1 (positions count from 1)"},
    {"POS -5", HEADER + "1\t-5\trs2\tA\tG\t.\t.\t.\tGT:DP\t0/1:3\t1/1:3\t0/0:3\t0/0:3\t0/0:3\t0/0:3\n", PHENOTYPES,
     "Malformed VCF file \"%v\": line 7: POS below 1 (positions count from 1)"},
    // Imputed data: dosages and genotype probabilities, no hard calls.
    {"dosages without GT",
     "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
     "##FORMAT=<ID=DS,Number=1,Type=Float,Description=\"Dosage\">\n"
     "##FORMAT=<ID=GP,Number=G,Type=Float,Description=\"Genotype probabilities\">\n"
     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\ts4\ts5\ts6\n"
     "1\t100\trs1\tA\tG\t.\t.\t.\tDS:GP\t1:0,1,0\t2:0,0,1\t0:1,0,0\t0:1,0,0\t0:1,0,0\t0:1,0,0\n",
     PHENOTYPES,
     "The data file \"%v\" has no GT field, so no genotype calls: its FORMAT fields are DS, GP (add the setting "
     "dosage DS, or the flag --dosage DS, to make hard calls from the dosages)"},
    {"probabilities without GT",
     "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
     "##FORMAT=<ID=GP,Number=G,Type=Float,Description=\"Genotype probabilities\">\n"
     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\n1\t100\trs1\tA\tG\t.\t.\t.\tGP\t0,1,0\n",
     PHENOTYPES,
     "The data file \"%v\" has no GT field, so no genotype calls: its FORMAT fields are GP (add the setting "
     "dosage GP, or the flag --dosage GP, to make hard calls from the dosages)"},
    {"neither calls nor dosages",
     "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
     "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\n1\t100\trs1\tA\tG\t.\t.\t.\tDP\t3\n",
     PHENOTYPES,
     "The data file \"%v\" has no GT field, so no genotype calls: its FORMAT fields are DP (epifront reads hard "
     "calls from GT, or from DS or GP dosages with the setting dosage)"},
    {"file of NUL bytes", std::string(100, '\0'), PHENOTYPES,
     "Malformed VCF file \"%v\": not a text file, nor BGZF or gzip-compressed VCF, nor BCF"},
};

std::string expand(std::string text, const ScratchDir& dir, const char* file) {
    for (size_t at; (at = text.find("%v")) != std::string::npos;) text.replace(at, 2, dir.file(file));
    for (size_t at; (at = text.find("%p")) != std::string::npos;) text.replace(at, 2, dir.file("p.txt"));
    return text;
}

TEST(VcfLoader, RefusesMalformedFilesWithOneLine) {
    for (const Refusal& refusal : REFUSALS) {
        SCOPED_TRACE(refusal.name);
        ScratchDir dir;
        dir.write(refusal.file, refusal.vcf);
        if (!refusal.phenotypes.empty()) dir.write("p.txt", refusal.phenotypes);
        for (bool simple : {true, false}) {
            const Loaded vcf = load(dir.file(refusal.file), dir.file("p.txt"), 2, UINT64_MAX, simple);
            EXPECT_FALSE(vcf.ok);
            EXPECT_EQ(vcf.error, expand(refusal.message, dir, refusal.file)) << (simple ? "" : "htslib calls");
            expect_empty(vcf.data);
        }
    }
}

// Compressed files cut short: at a BGZF block boundary (which reads as a
// shorter, sound file but for the missing end-of-file block) and inside a
// block, for BGZF text and for BCF.
TEST(VcfLoader, RefusesTruncatedCompressedFiles) {
    ScratchDir dir;
    const GenotypeTable table = generated_table(dir, "--loci 400 --samples 300 --seed 13 --missing 0.05");
    dir.write("data.vcf", vcf_text(table));
    dir.write("p.txt", phenotype_text(table.classes));
    convert_vcf(dir.file("data.vcf"), dir.file("data.vcf.gz"), "wz");
    convert_vcf(dir.file("data.vcf"), dir.file("data.bcf"), "wb");
    for (const char* name : {"data.vcf.gz", "data.bcf"}) {
        SCOPED_TRACE(name);
        const std::string whole = dir.read(name);
        const std::string path = dir.file(std::string("cut-") + name);
        // Without the 28-byte end-of-file block: a cut at a block boundary.
        write_file(path, whole.substr(0, whole.size() - 28));
        Loaded vcf = load(path, dir.file("p.txt"));
        EXPECT_FALSE(vcf.ok);
        EXPECT_EQ(vcf.error, "Malformed VCF file \"" + path + "\": truncated (the BGZF end-of-file block is missing)");
        // Cut inside a block, the end-of-file block put back: near the
        // start (inside the header) and near the end. Blocks are decompressed
        // ahead of the reader, so no line is named.
        for (const size_t keep : {size_t{100}, whole.size() - 400}) {
            SCOPED_TRACE(keep);
            write_file(path, whole.substr(0, keep) + whole.substr(whole.size() - 28));
            for (int threads : {1, 4}) {
                vcf = load(path, dir.file("p.txt"), threads);
                EXPECT_FALSE(vcf.ok);
                // Cut in its first block, a BCF is not even recognised.
                const bool unrecognised = keep == 100 && std::string(name) == "data.bcf";
                EXPECT_EQ(vcf.error, "Malformed VCF file \"" + path + "\": " +
                                         (unrecognised ? "not a VCF or BCF file, or its compressed data is truncated or corrupt"
                                                       : "truncated or corrupt compressed data"));
            }
        }
        expect_empty(vcf.data);
    }
}

// A BCF's records refer to the contigs and fields of its header by number;
// one written under a header that lacks them (as a tool that rewrites only
// the header would leave it) is refused as a header problem, with the record.
TEST(VcfLoader, NamesAHeaderProblemOfABcfFile) {
    const std::string head = "##fileformat=VCFv4.2\n", chrom = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\n";
    const std::string contig = "##contig=<ID=1>\n", gt = "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
    const std::string records = "1\t100\trs1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\n1\t200\trs2\tA\tG\t.\t.\t.\tGT\t0/0\t0/1\n";
    const struct {
        std::string written_header;
        const char* what;
    } cases[] = {{head + gt + chrom, "contig"}, {head + contig + chrom, "FORMAT, INFO or FILTER field"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("full.vcf", head + contig + gt + chrom + records);
        dir.write("p.txt", "f s1 1\nf s2 2\n");
        htsFile* in = hts_open(dir.file("full.vcf").c_str(), "r");
        htsFile* out = hts_open(dir.file("x.bcf").c_str(), "wb");
        ASSERT_TRUE(in && out);
        bcf_hdr_t* full = bcf_hdr_read(in);
        bcf_hdr_t* lacking = bcf_hdr_init("r");
        ASSERT_TRUE(full && lacking);
        ASSERT_EQ(bcf_hdr_parse(lacking, const_cast<char*>(c.written_header.c_str())), 0);
        ASSERT_EQ(bcf_hdr_write(out, lacking), 0);
        bcf1_t* rec = bcf_init();
        while (bcf_read(in, full, rec) == 0) ASSERT_EQ(bcf_write(out, full, rec), 0);
        bcf_destroy(rec);
        bcf_hdr_destroy(lacking);
        bcf_hdr_destroy(full);
        ASSERT_EQ(hts_close(out), 0);
        hts_close(in);
        const Loaded vcf = load(dir.file("x.bcf"), dir.file("p.txt"));
        EXPECT_FALSE(vcf.ok);
        EXPECT_EQ(vcf.error, "Malformed VCF file \"" + dir.file("x.bcf") + "\": a header problem: record 1 names a " +
                                 c.what + " that the header does not define");
        expect_empty(vcf.data);
    }
}

TEST(VcfLoader, RefusesWhatCannotBeOpenedOrIsNotAFile) {
    ScratchDir dir;
    dir.write("p.txt", PHENOTYPES);
    ::mkdir(dir.file("folder.vcf").c_str(), 0755);
    ::mkfifo(dir.file("fifo.vcf").c_str(), 0644);
    for (const char* name : {"missing.vcf", "folder.vcf", "fifo.vcf"}) {
        SCOPED_TRACE(name);
        const Loaded vcf = load(dir.file(name), dir.file("p.txt"));
        EXPECT_FALSE(vcf.ok);
        EXPECT_EQ(vcf.error, "Cannot open the data file \"" + dir.file(name) + "\"");
    }
    dir.write("x.vcf", HEADER + RECORD);
    ::mkfifo(dir.file("fifo.txt").c_str(), 0644);
    const Loaded vcf = load(dir.file("x.vcf"), dir.file("fifo.txt"));
    EXPECT_FALSE(vcf.ok);
    EXPECT_EQ(vcf.error, "Cannot open the phenotype file \"" + dir.file("fifo.txt") + "\"");
}

// The site count is known only at the end: the planes grow block by block,
// and the block that would not fit is refused with the figure.
TEST(VcfLoader, RefusesTheSiteThatWouldOutgrowTheMemory) {
    ScratchDir dir;
    const GenotypeTable table = generated_table(dir, "--loci 3000 --samples 2000 --seed 14");
    dir.write("data.vcf", vcf_text(table));
    dir.write("p.txt", phenotype_text(table.classes));
    // 2,000 samples take 32 words a plane, 512 bytes a locus: 8,192 loci to
    // a 4 MiB block, so 3,000 loci need one block, which 3 MiB cannot hold.
    const Loaded refused = load(dir.file("data.vcf"), dir.file("p.txt"), 2, uint64_t{3} << 20);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "The data file \"" + dir.file("data.vcf") +
                                 "\" holds more than 0 loci of 2000 samples, which need more than 4 MiB of memory; "
                                 "only 3 MiB are available");
    expect_empty(refused.data);
    const Loaded loaded = load(dir.file("data.vcf"), dir.file("p.txt"), 2, uint64_t{5} << 20);
    EXPECT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.data.locus_count, 3000);
}

TEST(VcfLoader, KnowsItsFilesByTheirEnding) {
    for (const char* path : {"a.vcf", "dir/a.vcf.gz", "a.bcf", "x.bed.vcf", "a.VCF", "A.Vcf.GZ", "a.BCF"})
        EXPECT_TRUE(is_vcf_path(path)) << path;
    for (const char* path : {"a.csv", "a.bed", "a.vcf.bgz", "vcf", "a.gz", "a.bcf.csv", "a.VCF.BGZ"})
        EXPECT_FALSE(is_vcf_path(path)) << path;
}

// ---------------------------------------------------------------------------
// Hard calls from dosages (the dosage setting)

const DosageRule DS_RULE{DosageField::ds, 0.1};
const DosageRule GP_RULE{DosageField::gp, 0.1};

// The table with every call whose dosage lies farther than `threshold`
// from its code (vcf_dosage_text's offsets) made missing, and their number.
GenotypeTable beyond_threshold_missing(GenotypeTable table, double threshold, int64_t& made_missing) {
    made_missing = 0;
    for (int s = 0; s < table.sample_count(); ++s)
        for (int c = 0; c < table.locus_count(); ++c)
            if (table.codes[s][c] != 3 && dosage_offset(c, s) > threshold + 1e-9) {
                table.codes[s][c] = 3;
                ++made_missing;
            }
    return table;
}

int64_t called(const GenotypeTable& table) {
    int64_t count = 0;
    for (const std::vector<int>& sample : table.codes)
        for (int code : sample) count += code != 3;
    return count;
}

// DS and GP within the threshold give the table's own calls, in text, BGZF
// and BCF, on one thread and on several, with the simple path asked for or
// not (dosages never take it); a lower threshold makes the farther calls
// missing, and counts them.
TEST(VcfLoader, DosagesWithinTheThresholdGiveTheCallsOfTheTable) {
    for (const char* shape : {"--loci 7 --samples 63 --seed 4 --missing 0.1", "--loci 9 --samples 130 --seed 8 --missing 0.05 --constant 2 --rare 4",
                              "--loci 0 --samples 6 --seed 10"}) {
        for (const DosageRule& rule : {DS_RULE, GP_RULE}) {
            const std::string field = dosage_field_name(rule.field);
            SCOPED_TRACE(std::string(shape) + " " + field);
            ScratchDir dir;
            const GenotypeTable table = generated_table(dir, shape);
            dir.write("data.vcf", vcf_dosage_text(table, field));
            dir.write("data.pheno", phenotype_text(table.classes));
            convert_vcf(dir.file("data.vcf"), dir.file("data.vcf.gz"), "wz");
            convert_vcf(dir.file("data.vcf"), dir.file("data.bcf"), "wb");
            for (const double threshold : {0.1, 0.05, 0.0}) {
                int64_t made_missing = 0;
                const GenotypeTable expected = beyond_threshold_missing(table, threshold, made_missing);
                dir.write("expected.csv", genotype_csv_text(expected));
                GenotypeData csv;
                std::string csv_error;
                ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("expected.csv"), csv), csv_error)) << csv_error;
                DosageRule with{rule.field, threshold};
                for (const char* name : {"data.vcf", "data.vcf.gz", "data.bcf"})
                    for (int threads : {1, 5}) for (bool simple : {true, false}) {
                        SCOPED_TRACE(std::string(name) + " threshold " + std::to_string(threshold) + " threads " +
                                     std::to_string(threads) + (simple ? "" : " htslib calls"));
                        const Loaded vcf = load(dir.file(name), dir.file("data.pheno"), threads, UINT64_MAX, simple, with);
                        ASSERT_TRUE(vcf.ok) << vcf.error;
                        expect_same_data(vcf.data, csv);
                        EXPECT_EQ(vcf.left_out.dosages, called(table));
                        EXPECT_EQ(vcf.left_out.beyond_hard_call_threshold, made_missing);
                    }
            }
        }
    }
}

// A file with both: with the setting the dosages are the calls, GT unread;
// without it, GT is.
TEST(VcfLoader, TheDosageWinsOverGtWhenAsked) {
    ScratchDir dir;
    const GenotypeTable dosages = generated_table(dir, "--loci 6 --samples 70 --seed 31 --missing 0.05");
    const GenotypeTable calls = generated_table(dir, "--loci 6 --samples 70 --seed 32 --missing 0.05");
    dir.write("pheno", phenotype_text(dosages.classes));
    GenotypeTable calls_with_classes = calls;
    calls_with_classes.classes = dosages.classes;
    for (const std::string field : {"DS", "GP"}) {
        SCOPED_TRACE(field);
        dir.write("both.vcf", vcf_dosage_text(dosages, field, &calls));
        convert_vcf(dir.file("both.vcf"), dir.file("both.bcf"), "wb");
        dir.write("dosages.csv", genotype_csv_text(dosages));
        dir.write("calls.csv", genotype_csv_text(calls_with_classes));
        GenotypeData from_dosages, from_calls;
        std::string error;
        ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("dosages.csv"), from_dosages), error)) << error;
        ASSERT_TRUE(succeeded(parse_genotype_csv(dir.file("calls.csv"), from_calls), error)) << error;
        for (const char* name : {"both.vcf", "both.bcf"}) for (bool simple : {true, false}) {
            SCOPED_TRACE(std::string(name) + (simple ? "" : " htslib calls"));
            const Loaded dosage = load(dir.file(name), dir.file("pheno"), 2, UINT64_MAX, simple,
                                       field == "DS" ? DS_RULE : GP_RULE);
            ASSERT_TRUE(dosage.ok) << dosage.error;
            expect_same_data(dosage.data, from_dosages);
            const Loaded gt = load(dir.file(name), dir.file("pheno"), 2, UINT64_MAX, simple);
            ASSERT_TRUE(gt.ok) << gt.error;
            expect_same_data(gt.data, from_calls);
            EXPECT_EQ(gt.left_out.dosages, 0);
        }
    }
}

const std::string DOSAGE_HEADER =
    "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DS,Number=A,Type=Float,Description=\"Dosage\">\n"
    "##FORMAT=<ID=GP,Number=G,Type=Float,Description=\"Genotype probabilities\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\ts4\ts5\ts6\n";

// What a dosage file leaves out, and the records the setting reads as
// missing; the kept samples as in LeavesOutSitesAndSamplesAndCountsThem.
TEST(VcfLoader, DosageSitesLeftOutAndMissing) {
    ScratchDir dir;
    dir.write("p.txt", PHENOTYPES);
    dir.write("x.vcf", DOSAGE_HEADER +
                           // kept: '.' and a dosage far from a call in kept samples
                           "1\t100\trs1\tA\tG\t.\t.\t.\tDS:GP\t1.04:0,1,0\t7:.\t.:.\t0:1,0,0\t0.5:0.5,0.5,0\t2:0,0,1\n"
                           // more than one ALT allele: left out
                           "1\t200\trs2\tA\tG,T\t.\t.\t.\tDS:GP\t1,0:.\t0,0:.\t0,0:.\t0,0:.\t0,0:.\t0,0:.\n"
                           // haploid GP (a male X): left out with the setting GP
                           "1\t300\trs3\tA\tG\t.\t.\t.\tDS:GP\t1:0,1\t0:1,0\t0:1,0\t1:0,1\t0:1,0\t1:0,1\n"
                           // GT alone: the calls are missing with the setting
                           "1\t400\trs4\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\t0/0\t0/0\t0/0\t0/0\n"
                           // a value of a sample that is not kept is not read
                           "1\t500\trs5\tA\tG\t.\t.\t.\tDS:GP\t2:0,0,1\t7:9,9,9\t1.95:0,0.05,0.95\t0:1,0,0\t0:1,0,0\t0:1,0,0\n");
    convert_vcf(dir.file("x.vcf"), dir.file("x.bcf"), "wb");
    struct Expected {
        DosageRule rule;
        std::vector<std::string> names;
        std::vector<std::vector<int>> codes;  // per locus, the three kept samples
        int non_diploid;
        int64_t dosages, beyond;
    };
    const Expected expected[] = {
        {DS_RULE, {"rs1", "rs3", "rs4", "rs5", "PHENOTYPE"}, {{1, 3, 3}, {1, 0, 0}, {3, 3, 3}, {2, 2, 0}}, 0, 8, 1},
        {GP_RULE, {"rs1", "rs4", "rs5", "PHENOTYPE"}, {{1, 3, 3}, {3, 3, 3}, {2, 2, 0}}, 1, 5, 1},
    };
    for (const Expected& e : expected) for (const char* name : {"x.vcf", "x.bcf"}) {
        SCOPED_TRACE(std::string(name) + " " + dosage_field_name(e.rule.field));
        const Loaded vcf = load(dir.file(name), dir.file("p.txt"), 2, UINT64_MAX, true, e.rule);
        ASSERT_TRUE(vcf.ok) << vcf.error;
        EXPECT_EQ(vcf.left_out.multiallelic, 1);
        EXPECT_EQ(vcf.left_out.non_diploid, e.non_diploid);
        EXPECT_EQ(vcf.left_out.dosages, e.dosages);
        EXPECT_EQ(vcf.left_out.beyond_hard_call_threshold, e.beyond);
        EXPECT_EQ(vcf.data.locus_names, e.names);
        ASSERT_EQ(vcf.data.locus_count, static_cast<int>(e.codes.size()));
        for (size_t c = 0; c < e.codes.size(); ++c)
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(genotype_code(vcf.data, static_cast<int>(c), s), e.codes[c][s]) << "locus " << c << " sample " << s;
        expect_padding_clear(vcf.data);
    }
}

struct DosageRefusal {
    const char* name;
    DosageRule rule;
    std::string vcf;
    const char* message;
};

const std::string DS_ONLY_HEADER =
    "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
    "##FORMAT=<ID=DS,Number=A,Type=Float,Description=\"Dosage\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\ts4\ts5\ts6\n";

const DosageRefusal DOSAGE_REFUSALS[] = {
    {"DS above 2", DS_RULE, DOSAGE_HEADER + "1\t100\trs1\tA\tG\t.\t.\t.\tDS\t0\t0\t2.5\t0\t0\t0\n",
     "Malformed VCF file \"%v\": line 7: the DS of sample \"s3\" is 2.5, outside 0 to 2 (the expected count of ALT "
     "alleles)"},
    {"DS below 0", DS_RULE, DS_ONLY_HEADER + "1\t100\trs1\tA\tG\t.\t.\t.\tDS\t-0.2\t0\t0\t0\t0\t0\n",
     "Malformed VCF file \"%v\": line 5: the DS of sample \"s1\" is -0.2, outside 0 to 2 (the expected count of ALT "
     "alleles)"},
    {"phred-scaled GP", GP_RULE, DOSAGE_HEADER + "1\t100\trs1\tA\tG\t.\t.\t.\tGP\t0,1,0\t0,1,0\t0,1,0\t0,1,0\t0,30,60\t0,1,0\n",
     "Malformed VCF file \"%v\": line 7: a GP value of sample \"s5\" is 30, outside 0 to 1 (GP is read as "
     "probabilities, not phred-scaled)"},
    {"DS of two values at a site of one ALT allele", DS_RULE,
     DOSAGE_HEADER + "1\t100\trs1\tA\tG\t.\t.\t.\tDS\t0,1\t0\t0\t0\t0\t0\n",
     "Malformed VCF file \"%v\": line 7: the DS of sample \"s1\" holds more than one value, but the site has 1 ALT "
     "allele"},
    {"ALT dosage of a site without one", GP_RULE,
     DOSAGE_HEADER + "1\t100\trs1\tA\t.\t.\t.\t.\tGP\t1,0,0\t0,1,0\t1,0,0\t1,0,0\t0,0.08,0.92\t1,0,0\n",
     "Malformed VCF file \"%v\": line 7: the GP of sample \"s5\" makes a call with an ALT allele, but the site has 0 "
     "ALT alleles"},
    {"no DS field", DS_RULE, HEADER + RECORD,
     "The data file \"%v\" has no DS field, which the setting dosage DS reads: its FORMAT fields are GT, DP"},
    {"no GP field", GP_RULE, DS_ONLY_HEADER + "1\t100\trs1\tA\tG\t.\t.\t.\tDS\t0\t0\t0\t0\t0\t0\n",
     "The data file \"%v\" has no GP field, which the setting dosage GP reads: its FORMAT fields are DS"},
    {"no FORMAT field", DS_RULE,
     "##fileformat=VCFv4.2\n##contig=<ID=1>\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\n",
     "The data file \"%v\" has no DS field, which the setting dosage DS reads: its header defines no FORMAT field"},
    {"DS of integers", DS_RULE,
     "##fileformat=VCFv4.2\n##contig=<ID=1>\n##FORMAT=<ID=DS,Number=1,Type=Integer,Description=\"Dosage\">\n"
     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\n1\t100\trs1\tA\tG\t.\t.\t.\tDS\t1\n",
     "The DS field of the data file \"%v\" is not declared Type=Float, so it holds no dosages"},
};

TEST(VcfLoader, RefusesDosagesItCannotReadWithOneLine) {
    for (const DosageRefusal& refusal : DOSAGE_REFUSALS) {
        SCOPED_TRACE(refusal.name);
        ScratchDir dir;
        dir.write("x.vcf", refusal.vcf);
        dir.write("p.txt", PHENOTYPES);
        for (bool simple : {true, false}) {
            const Loaded vcf = load(dir.file("x.vcf"), dir.file("p.txt"), 2, UINT64_MAX, simple, refusal.rule);
            EXPECT_FALSE(vcf.ok);
            EXPECT_EQ(vcf.error, expand(refusal.message, dir, "x.vcf")) << (simple ? "" : "htslib calls");
            expect_empty(vcf.data);
            EXPECT_EQ(vcf.left_out.dosages, 0);
        }
    }
}

// On X, Y and MT a single allele is a single copy, coded 0 or 2 (a
// missing one 3), and on X or Y it tells a male, unless the sex column says
// female; MT tells no sex. On XY, the pseudo-autosomal part, and on an
// autosome a haploid call stays a site left out. The BCF and htslib's own
// parse of the calls give the same.
TEST(VcfLoader, ReadsSingleCopiesOnXYAndMtAndTellsMalesByThem) {
    ScratchDir dir;
    // s1 male by its calls, s2 female by the sex column despite a haploid
    // call, s3 male by the column, s4 unknown (MT alone is haploid), s5 and
    // s6 female and unknown with diploid calls.
    dir.write("p.txt", "FID IID PHENO SEX\nf s1 2 0\nf s2 1 2\nf s3 2 1\nf s4 1\nf s5 2 2\nf s6 1 0\n");
    dir.write("x.vcf", "##fileformat=VCFv4.2\n##contig=<ID=1>\n##contig=<ID=chrX>\n##contig=<ID=Y>\n##contig=<ID=MT>\n"
                       "##contig=<ID=XY>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ts1\ts2\ts3\ts4\ts5\ts6\n"
                       "chrX\t10\tx1\tA\tG\t.\t.\t.\tGT\t1\t0\t1/1\t0/1\t0/1\t1/1\n"
                       "chrX\t20\tx2\tA\tG\t.\t.\t.\tGT\t.\t1\t0/1\t0/0\t1|0\t./.\n"
                       "MT\t30\tmt\tA\tG\t.\t.\t.\tGT\t0\t1\t0\t1\t.\t0\n"
                       "Y\t40\ty\tA\tG\t.\t.\t.\tGT\t1\t.\t0\t.\t.\t.\n"
                       "XY\t50\txy\tA\tG\t.\t.\t.\tGT\t1\t0/1\t0/0\t0/0\t0/1\t1/1\n"
                       "1\t60\ta\tA\tG\t.\t.\t.\tGT\t0/1\t0\t0/0\t0/0\t0/1\t1/1\n");
    convert_vcf(dir.file("x.vcf"), dir.file("x.bcf"), "wb");
    for (const char* name : {"x.vcf", "x.bcf"}) for (bool simple : {true, false}) {
        SCOPED_TRACE(std::string(name) + (simple ? "" : " htslib calls"));
        const Loaded vcf = load(dir.file(name), dir.file("p.txt"), 2, UINT64_MAX, simple);
        ASSERT_TRUE(vcf.ok) << vcf.error;
        EXPECT_EQ(vcf.left_out.non_diploid, 2);
        const GenotypeData& data = vcf.data;
        ASSERT_EQ(data.locus_count, 4);
        EXPECT_EQ(data.locus_names, std::vector<std::string>({"x1", "x2", "mt", "y", "PHENOTYPE"}));
        // The reader codes the calls; the loader's ploidy rules (tested in
        // ploidy_rules_test) then set a male's heterozygous X call missing.
        const int codes[4][6] = {{2, 0, 2, 1, 1, 2}, {3, 2, 1, 0, 1, 3}, {0, 2, 0, 2, 3, 0}, {2, 3, 0, 3, 3, 3}};
        for (int l = 0; l < 4; ++l)
            for (int s = 0; s < 6; ++s) EXPECT_EQ(genotype_code(data, l, s), codes[l][s]) << "locus " << l << " sample " << s;
        for (int s = 0; s < 6; ++s) EXPECT_EQ(is_male(data, s), s == 0 || s == 2) << "sample " << s;
    }
}

}  // namespace

