// Whole runs of the program on VCF and BCF input and with the maf and geno
// filters: the same data as a CSV table, a PLINK fileset and VCF/BCF must
// give the same transcript (elapsed time and input echo aside) and results
// file; what a VCF leaves out and what it refuses, each with its exact line;
// a filtered run against the same file with the left-out columns removed
// beforehand; and the note on a front of pairs whose AIC is not a number.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/plink_writer.h"
#include "common/splitmix64.h"
#include "support/end_to_end.h"
#include "support/parameter_file.h"
#include "support/vcf_writer.h"

namespace {

// A run on `infile` with `extra` settings.
RunCase run_on(const std::string& infile, const std::string& extra = "") {
    return RunCase(infile + (extra.empty() ? "" : ", " + extra))
        .file("parameters.txt", parameter_file("0.05", infile, "threads 2\n" + extra));
}

// Standard error with the closing summary's class line naming `source`: the
// one line that tells the formats apart.
std::string with_class_source(std::string errors, const std::string& source) {
    const size_t at = errors.find("\nClass: ");
    if (at == std::string::npos) return errors;
    const size_t begin = at + 8, end = errors.find(", ", errors.find("\"", begin + 1) + 1);
    return errors.replace(begin, end - begin, source);
}

// The case required to give the run `expected` gave: the transcript (elapsed
// time and input echo aside), the results file and standard error, whose
// class line names `class_source`.
RunCase same_as(RunCase c, const RunOutcome& expected, const std::string& class_source) {
    EXPECT_FALSE(expected.results.empty());
    return c.masking_input_echo()
        .console_is(masked_console(expected.console, true))
        .leaves("results.txt", expected.results)
        .errors_is(with_class_source(expected.errors, class_source));
}

GenotypeTable generated_table(const ScratchDir& dir, const std::string& args) {
    const ProgramRun run = run_in(dir.path(), EPIFRONT_GENERATE_BIN, args + " > generated.csv");
    EXPECT_EQ(run.exit_status, 0) << run.console;
    return parse_simple_genotype_csv(dir.read("generated.csv"));
}

// The table in every format, each in a folder of its own.
struct Formats {
    ScratchDir csv, bed, vcf, vcf_gz, bcf;
};

void write_formats(const Formats& f, const GenotypeTable& table) {
    f.csv.write("data.csv", genotype_csv_text(table));
    write_plink_fileset(f.bed.file("data"), table);
    for (const ScratchDir* dir : {&f.vcf, &f.vcf_gz, &f.bcf}) {
        dir->write("data.vcf", vcf_text(table));
        dir->write("data.pheno", phenotype_text(table.classes));
    }
    convert_vcf(f.vcf.file("data.vcf"), f.vcf_gz.file("data.vcf.gz"), "wz");
    convert_vcf(f.vcf.file("data.vcf"), f.bcf.file("data.bcf"), "wb");
}

TEST(VcfEndToEnd, TheSameDataGivesTheSameRunInEveryFormat) {
    Formats f;
    ScratchDir scratch;
    const GenotypeTable table =
        generated_table(scratch, "--loci 30 --samples 501 --seed 21 --missing 0.03 --planted 4,17");
    write_formats(f, table);
    const std::string pheno = "phenotypes data.pheno\n";
    const RunOutcome csv = run_case(run_on("data.csv").file_has("results.txt", "\nrs5       rs18      "), f.csv);
    const std::string vcf_class = "the phenotype file \"data.pheno\"";
    run_case(same_as(run_on("data.bed"), csv, "the phenotype of \"data.fam\""), f.bed);
    run_case(same_as(run_on("data.vcf", pheno), csv, vcf_class), f.vcf);
    run_case(same_as(run_on("data.vcf.gz", pheno), csv, vcf_class), f.vcf_gz);
    run_case(same_as(run_on("data.bcf", pheno), csv, vcf_class), f.bcf);
    // One thread reads the file as the many do.
    run_case(same_as(run_on("data.vcf", pheno + "threads 1\n"), csv, vcf_class), f.vcf);
}

// The VCF that PLINK 1.9 wrote from the PLINK fixture, as text, bgzipped and
// as BCF (tests/data/fixtures/vcf/make-fixture.sh), against that fileset.
TEST(VcfEndToEnd, VcfWrittenByPlinkGivesTheSameRunAsItsFileset) {
    const std::string fixtures = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/";
    ScratchDir bed_dir;
    for (const char* extension : {".bed", ".bim", ".fam"})
        bed_dir.write(std::string("data") + extension, read_file(fixtures + "plink/small" + extension));
    const RunOutcome fileset =
        run_case(run_on("data.bed").console_has("Number of loci: 12\nNumber of samples: 150\n"), bed_dir);
    for (const char* name : {"small.vcf", "small.vcf.gz", "small.bcf"}) {
        run_case(same_as(run_on(name, "phenotypes small.pheno\n"), fileset, "the phenotype file \"small.pheno\"")
                     .file(name, read_file(fixtures + "vcf/" + name))
                     .file("small.pheno", read_file(fixtures + "vcf/small.pheno")));
    }
}

// What a VCF leaves out, against the CSV table of what it keeps. Each case
// spoils the VCF of the kept table and names the lines that follow the
// counts.
struct LeftOutCase {
    const char* what;
    std::string extra_record;   // a site added after the first
    std::string extra_sample;   // a sample added first: its GT on each site in order
    std::string extra_phenotype;  // a phenotype line added
    std::vector<std::string> lines;
};

const LeftOutCase LEFT_OUT[] = {
    {"multi-allelic site", "1\t150\tmulti\tA\tG,T\t.\t.\t.\tGT", "", "",
     {"Sites left out: 1 with more than one ALT allele, 0 with a call of other than two alleles; 5 kept"}},
    {"haploid site", "1\t150\thaploid\tA\tG\t.\t.\t.\tGT", "", "",
     {"Sites left out: 0 with more than one ALT allele, 1 with a call of other than two alleles; 5 kept"}},
    {"sample with a missing phenotype", "", "0/1", "fam0 ind0 -9",
     {"Samples left out: 0 without a phenotype line, 1 with a missing phenotype; 70 kept"}},
    {"sample absent from the phenotype file", "", "1/1", "", 
     {"Samples left out: 1 without a phenotype line, 0 with a missing phenotype; 70 kept"}},
    {"phenotype line of a sample absent from the VCF", "", "", "famz indz 2", {}},
    {"all at once", "1\t150\thaploid\tA\tG\t.\t.\t.\tGT", "1|0", "fam0 ind0 NA",
     {"Samples left out: 0 without a phenotype line, 1 with a missing phenotype; 70 kept",
      "Sites left out: 0 with more than one ALT allele, 1 with a call of other than two alleles; 5 kept"}},
};

// The VCF of `table` with the case's site and sample added: the extra
// sample (ind0) stands first, the extra site second; its calls are a
// multi-allelic "0/2" or a haploid "1" in every sample.
std::string spoilt_vcf(const GenotypeTable& table, const LeftOutCase& c) {
    const std::string text = vcf_text(table);
    std::string out;
    size_t at = 0;
    int record = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        const bool chrom = line.compare(0, 6, "#CHROM") == 0;
        const bool data = line[0] != '#';
        if (!c.extra_sample.empty() && (chrom || data)) {
            // Before the first sample column: after the ninth, FORMAT.
            size_t tab = 0;
            for (int column = 0; column < 9; ++column) tab = line.find('\t', tab + 1);
            line.insert(tab, "\t" + (chrom ? std::string("ind0") : c.extra_sample));
        }
        out += line + "\n";
        if (data && ++record == 1 && !c.extra_record.empty()) {
            const bool haploid = c.extra_record.find("haploid") != std::string::npos;
            std::string site = c.extra_record;
            const int samples = table.sample_count() + (c.extra_sample.empty() ? 0 : 1);
            for (int s = 0; s < samples; ++s) site += haploid ? "\t1" : "\t0/2";
            out += site + "\n";
        }
    }
    return out;
}

TEST(VcfEndToEnd, LeftOutSitesAndSamplesAreCountedOnTheirLines) {
    ScratchDir scratch;
    const GenotypeTable table = generated_table(scratch, "--loci 5 --samples 70 --seed 22 --missing 0.05");
    const RunOutcome csv = run_case(run_on("data.csv").file("data.csv", genotype_csv_text(table)));
    const std::string counts = "Number of loci: 5\nNumber of samples: 70\n";
    ASSERT_NE(csv.console.find(counts), std::string::npos);
    std::vector<RunCase> cases;
    for (const LeftOutCase& c : LEFT_OUT) {
        std::string pheno = phenotype_text(table.classes);
        if (!c.extra_phenotype.empty()) pheno += c.extra_phenotype + "\n";
        std::string expected = masked_console(csv.console, true);
        std::string lines;
        for (const std::string& line : c.lines) lines += line + "\n";
        expected.insert(expected.find(counts) + counts.size(), lines);
        cases.push_back(RunCase(c.what)
                            .file("data.vcf", spoilt_vcf(table, c))
                            .file("data.pheno", pheno)
                            .file("parameters.txt", parameter_file("0.05", "data.vcf", "threads 2\nphenotypes data.pheno\n"))
                            .masking_input_echo()
                            .console_is(expected)
                            .leaves("results.txt", csv.results));
    }
    run_cases(cases);
}

// Each case writes its files and names the one line after the reading
// banner; the run ends with exit status 1 and leaves the earlier results.
struct RunRefusal {
    const char* what;
    std::string infile;
    std::string data;
    std::string phenotypes;  // written as p.txt when not empty
    std::string extra;       // settings lines
    std::string line;
};

const std::string HEADER =
    "##fileformat=VCFv4.2\n##contig=<ID=1>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\n";
const std::string RECORDS = "1\t1\tr1\tA\tG\t.\t.\t.\tGT\t0/1\t1/1\n1\t2\tr2\tA\tG\t.\t.\t.\tGT\t0/0\t0/1\n";

const RunRefusal RUN_REFUSALS[] = {
    {"VCF without a phenotype file", "x.vcf", HEADER + RECORDS, "", "",
     "The data file \"x.vcf\" is a VCF or BCF file: name its case/control phenotype file with a line "
     "\"phenotypes PATH\" in parameters.txt"},
    {"phenotype file for a CSV table", "x.csv", "a,b,class\n0,1,1\n", "f a 1\n", "phenotypes p.txt\n",
     "The phenotype file \"p.txt\" is for VCF or BCF data; the classes of \"x.csv\" are in the file itself"},
    {"phenotype file missing", "x.vcf", HEADER + RECORDS, "", "phenotypes p.txt\n",
     "Cannot open the phenotype file \"p.txt\""},
    {"phenotype code", "x.vcf", HEADER + RECORDS, "FID IID P\nf a 1\nf b 5\n", "phenotypes p.txt\n",
     "Malformed phenotype file \"p.txt\": line 3: phenotype \"5\" is not 1 (control), 2 (case) or missing (0, -9, NA)"},
    {"duplicate IID", "x.vcf", HEADER + RECORDS, "f a 1\ng a 2\n", "phenotypes p.txt\n",
     "Malformed phenotype file \"p.txt\": line 2: sample \"a\" is also on line 1"},
    {"duplicate VCF sample", "x.vcf",
     "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\ta\n", "f a 1\n",
     "phenotypes p.txt\n", "Malformed VCF file \"x.vcf\": line 2: sample \"a\" occurs twice"},
    {"no sample left", "x.vcf", HEADER + RECORDS, "f a 0\nf c 2\n", "phenotypes p.txt\n",
     "No sample of the data file \"x.vcf\" has a case/control phenotype in \"p.txt\" (1 without a phenotype line, "
     "1 with a missing phenotype)"},
    {"malformed record", "x.vcf", HEADER + RECORDS + "1\t3\tr3\tA\tG\t.\t.\t.\tGT\t0/1\n", "f a 1\nf b 2\n",
     "phenotypes p.txt\n", "Malformed VCF file \"x.vcf\": line 7: wrong number of columns"},
    {"missing data file", "absent.bcf", "", "f a 1\n", "phenotypes p.txt\n",
     "Cannot open the data file \"absent.bcf\""},
};

TEST(VcfEndToEnd, RefusalsStopTheRunWithOneLineAndKeepTheEarlierResults) {
    std::vector<RunCase> cases;
    for (const RunRefusal& c : RUN_REFUSALS) {
        RunCase run = run_on(c.infile, c.extra);
        run.what = c.what;
        if (!c.data.empty()) run.file(c.infile, c.data);
        if (!c.phenotypes.empty()) run.file("p.txt", c.phenotypes);
        cases.push_back(run.file("results.txt", EARLIER)
                            .exits(1)
                            .console_ends(READING + c.line + "\n")
                            .leaves("results.txt", EARLIER));
    }
    run_cases(cases);
}

TEST(VcfEndToEnd, ATruncatedBgzfFileStopsTheRun) {
    ScratchDir dir;
    const GenotypeTable table = generated_table(dir, "--loci 200 --samples 300 --seed 23");
    dir.write("full.vcf", vcf_text(table));
    convert_vcf(dir.file("full.vcf"), dir.file("full.vcf.gz"), "wz");
    const std::string whole = dir.read("full.vcf.gz");
    run_case(run_on("x.vcf.gz", "phenotypes p.txt\n")
                 .file("x.vcf.gz", whole.substr(0, whole.size() - 28))
                 .file("p.txt", phenotype_text(table.classes))
                 .file("results.txt", EARLIER)
                 .exits(1)
                 .console_has(READING +
                              "Malformed VCF file \"x.vcf.gz\": truncated (the BGZF end-of-file block is missing)\n")
                 .leaves("results.txt", EARLIER),
             dir);
}

// The loci a PLINK-like filter keeps, worked out from the table: missing
// share at most geno, minor-allele frequency over the calls at least maf.
std::vector<int> kept_columns(const GenotypeTable& table, double maf, double geno, int& by_geno, int& by_maf) {
    std::vector<int> kept;
    by_geno = by_maf = 0;
    for (int c = 0; c < table.locus_count(); ++c) {
        int missing = 0, alleles = 0;
        for (int s = 0; s < table.sample_count(); ++s) {
            const int code = table.codes[s][c];
            if (code == 3) ++missing; else alleles += code;
        }
        const int called = table.sample_count() - missing;
        if (static_cast<double>(missing) / table.sample_count() > geno) {
            ++by_geno;
        } else if (called == 0 || static_cast<double>(std::min(alleles, 2 * called - alleles)) / (2.0 * called) < maf) {
            ++by_maf;
        } else {
            kept.push_back(c);
        }
    }
    return kept;
}

GenotypeTable columns_of(const GenotypeTable& table, const std::vector<int>& columns) {
    GenotypeTable out;
    out.classes = table.classes;
    for (int c : columns) out.names.push_back(table.names[c]);
    for (const auto& row : table.codes) {
        out.codes.emplace_back();
        for (int c : columns) out.codes.back().push_back(row[c]);
    }
    return out;
}

TEST(VcfEndToEnd, FilteredRunEqualsTheRunOnTheKeptColumnsInEveryFormat) {
    ScratchDir scratch;
    const GenotypeTable table = generated_table(
        scratch, "--loci 40 --samples 300 --seed 24 --missing 0.05 --constant 3,30 --rare 8,9,20 --planted 11,33");
    const double maf = 0.05, geno = 0.06;
    int by_geno = 0, by_maf = 0;
    const std::vector<int> kept = kept_columns(table, maf, geno, by_geno, by_maf);
    // The case is worth running only when each filter has work to do.
    ASSERT_GT(by_geno, 0);
    ASSERT_GT(by_maf, 0);
    ASSERT_GT(kept.size(), 10u);

    const RunOutcome removed = run_case(run_on("data.csv").file("data.csv", genotype_csv_text(columns_of(table, kept))));
    // The filtered transcript: the file's count of loci, then the filter's
    // line; everything after it as for the file without those columns.
    std::string expected = masked_console(removed.console, true);
    const std::string removed_count = "Number of loci: " + std::to_string(kept.size()) + "\n";
    const size_t count_at = expected.find(removed_count);
    ASSERT_NE(count_at, std::string::npos);
    expected.replace(count_at, removed_count.size(), "Number of loci: 40\n");
    const std::string filter_line = "Loci left out: " + std::to_string(by_geno) +
                                    " with more than 0.06 of their calls missing (geno), " + std::to_string(by_maf) +
                                    " with a minor-allele frequency below 0.05 (maf); " +
                                    std::to_string(kept.size()) + " kept\n";
    const std::string samples_line = "Number of samples: 300\n";
    expected.insert(expected.find(samples_line) + samples_line.size(), filter_line);

    Formats f;
    write_formats(f, table);
    const std::string filters = "maf 0.05\ngeno = 0.06\n";
    const std::string pheno = "phenotypes data.pheno\n";
    const struct {
        const ScratchDir* dir;
        const char* infile;
        std::string extra;
    } runs[] = {{&f.csv, "data.csv", filters},
                {&f.bed, "data.bed", filters},
                {&f.vcf, "data.vcf", filters + pheno},
                {&f.bcf, "data.bcf", filters + pheno}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.infile);
        run_case(run_on(r.infile, r.extra).masking_input_echo().console_is(expected).leaves("results.txt", removed.results),
                 *r.dir);
    }

    // One filter alone names only itself.
    int no_geno = 0, maf_alone = 0;
    kept_columns(table, maf, 1.0, no_geno, maf_alone);
    run_case(run_on("data.csv", "maf 0.05\n")
                 .console_has("Number of samples: 300\nLoci left out: " + std::to_string(maf_alone) +
                              " with a minor-allele frequency below 0.05 (maf); " + std::to_string(40 - maf_alone) +
                              " kept\n\n"),
             f.csv);
}

// Half the loci near-constant (one genotype in all called samples but one),
// with 13 % missing calls, as on real arrays; the other half ordinary.
// Seed 6 gives a front with such a pair.
GenotypeTable near_constant_table() {
    SplitMix64 rng{6};
    GenotypeTable table;
    const int loci = 24, samples = 400;
    for (int c = 0; c < loci; ++c) table.names.push_back("rs" + std::to_string(c + 1));
    table.codes.assign(samples, std::vector<int>(loci));
    for (int c = 0; c < loci; ++c) {
        const int base = rng.below(3), odd = rng.below(samples), other = (base + 1 + rng.below(2)) % 3;
        for (int s = 0; s < samples; ++s) {
            int code = c % 2 ? rng.below(3) : (s == odd ? other : base);
            if (rng.uniform() < 0.13) code = 3;
            table.codes[s][c] = code;
        }
    }
    for (int s = 0; s < samples; ++s) table.classes.push_back(rng.below(2));
    return table;
}

int undefined_aic_rows(const std::string& results, int& rows) {
    const std::string first = results.substr(0, results.find("\nThe final results:"));
    int undefined = 0;
    rows = -2;  // the title and the column heads
    size_t at = 0;
    while (at < first.size()) {
        const size_t end = std::min(first.find('\n', at), first.size());
        const std::string line = first.substr(at, end - at);
        ++rows;
        if (line.find("nan") != std::string::npos) ++undefined;
        at = end + 1;
    }
    return undefined;
}

TEST(VcfEndToEnd, AFrontOfUndefinedAicsIsNotedOnStandardError) {
    ScratchDir dir;
    const GenotypeTable table = near_constant_table();
    const RunOutcome plain = run_case(run_on("data.csv").file("data.csv", genotype_csv_text(table)), dir);
    int rows = 0;
    const int undefined = undefined_aic_rows(plain.results, rows);
    ASSERT_GT(undefined, 0) << plain.results;
    // After the closing summary, the note names the cause that is there:
    // the near-constant loci's odd samples make cells of one class that the
    // model isolates (separation), not a singular design.
    check_outcome(RunCase("the note")
                      .errors_has("\nNote: " + std::to_string(undefined) + " of the " + std::to_string(rows) +
                                  " pairs of the front " + (undefined == 1 ? "has" : "have") +
                                  " an AIC that is not a number because of separated classes: ")
                      .errors_has("raise maf (maf not set, geno not set), or keep such pairs off the front with "
                                  "aic_nan drop\n")
                      .errors_lacks("singular"),
                  plain, dir, FolderSnapshot{});
    // The transcript is the oracle's: the note is not part of it.
    run_case(RunCase("the oracle").run_by(EPIFRONT_REFERENCE_BIN).console_is(masked_console(plain.console)), dir);

    // geno alone does not reach them, and the note names the settings.
    run_case(run_on("data.csv", "geno 0.2\n").errors_has("(maf not set, geno 0.2)"), dir);
    // maf leaves the near-constant loci out, and the note with them.
    int no_geno = 0, by_maf = 0;
    kept_columns(table, 0.01, 1.0, no_geno, by_maf);
    const RunOutcome maf = run_case(run_on("data.csv", "maf 0.01\n")
                                        .errors_lacks("AIC that is not a number because")
                                        .console_has("Loci left out: " + std::to_string(by_maf) +
                                                     " with a minor-allele frequency below 0.01 (maf); " +
                                                     std::to_string(24 - by_maf) + " kept\n"),
                                    dir);
    EXPECT_EQ(undefined_aic_rows(maf.results, rows), 0) << maf.results;
}

}  // namespace
