// Runs on the sex-chromosome fixture (tests/data/fixtures/sex/make-fixture.sh)
// and on phenotype codings: X read by sex alike from a fileset and from a
// VCF, Y and MT left out with a note, and the refusals of a .fam or a
// phenotype file that leaves a class empty or looks coded 0/1.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/parameter_file.h"
#include "support/run_program.h"

namespace {

const std::string FIXTURE = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/sex/";

std::string fixture(const std::string& name) { return read_file(FIXTURE + name); }

RunCase with_fileset(RunCase c) {
    return c.file("sex.bed", fixture("sex.bed")).file("sex.bim", fixture("sex.bim")).file("sex.fam", fixture("sex.fam"));
}

const std::vector<std::string> NOTES = {
    "Note: 2 loci on Y or MT left out; name them in chr to keep them",
    "Note: 1 heterozygous call of a male on X set missing: a male has one X outside its pseudo-autosomal part (XY)",
};

// The tsv's maf1 and maf2 by locus name.
std::map<std::string, std::string> tsv_frequencies(const std::string& tsv) {
    std::map<std::string, std::string> by_name;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);  // the head
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
        by_name[fields[0]] = fields[9];
        by_name[fields[1]] = fields[10];
    }
    return by_name;
}

// The fileset, the VCF of haploid male calls (sexes from the calls) and the
// VCF of diploid calls with a sex column give one console past the echo of
// the input, one results file and one table, whose frequencies are PLINK
// 1.9's --freq (freq.txt beside the fixture).
TEST(SexChromosomes, FilesetAndVcfGiveTheSameRunWithPlinksFrequencies) {
    const std::string settings = "threads 2\nprogress 0\ntsv t.tsv\n";
    const RunCase cases[] = {
        with_fileset(RunCase("the fileset")).file("parameters.txt", parameter_file("0.05", "sex.bed", settings)),
        RunCase("a VCF of haploid male calls")
            .file("sex.vcf", fixture("sex.vcf"))
            .file("sex.pheno", fixture("sex.pheno"))
            .file("parameters.txt", parameter_file("0.05", "sex.vcf", settings + "phenotypes sex.pheno\n")),
        RunCase("a VCF of diploid calls with a sex column")
            .file("sex.vcf", fixture("sex-diploid.vcf"))
            .file("sex.pheno", fixture("sexes.pheno"))
            .file("parameters.txt", parameter_file("0.05", "sex.vcf", settings + "phenotypes sex.pheno\n")),
    };
    std::vector<RunOutcome> outcomes;
    std::vector<std::string> tables;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        RunCase checked = c;
        for (const std::string& note : NOTES) checked.errors_has(note + "\n");
        checked.console_has("Number of loci: 8\nNumber of samples: 12\n");
        outcomes.push_back(run_case(checked, dir));
        tables.push_back(dir.read("t.tsv"));
    }
    const std::string input_echo = "Input file path: sex.bed\n";
    std::string expected_console = masked_console(outcomes[0].console);
    for (size_t k = 1; k < outcomes.size(); ++k) {
        std::string console = masked_console(outcomes[k].console);
        console.replace(console.find("Input file path: sex.vcf\n"), std::string("Input file path: sex.vcf\n").size(),
                        input_echo);
        EXPECT_EQ(console, expected_console) << cases[k].what;
        EXPECT_EQ(outcomes[k].results, outcomes[0].results) << cases[k].what;
    }
    // rs2 and rsX1 lie on no pair of the front.
    const std::map<std::string, std::string> plink = {
        {"rs1", "0.4583"}, {"rsX2", "0.4444"}, {"rsX3", "0.2222"}, {"rsXY", "0.4167"}};
    for (size_t k = 0; k < tables.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::map<std::string, std::string> ours = tsv_frequencies(tables[k]);
        ASSERT_EQ(ours.size(), plink.size());
        for (const auto& [name, frequency] : plink) {
            std::ostringstream rounded;
            rounded.precision(4);
            rounded << std::fixed << std::stod(ours.at(name));
            EXPECT_EQ(rounded.str(), frequency) << name;
        }
    }
}

// chr names X, Y and MT by name or by PLINK's numbers alike: a list that
// names Y and MT keeps them (no note leaves them out); one without them
// leaves them out at loading and its own filter keeps the X loci of a .bim
// that writes 23.
TEST(SexChromosomes, ChrNamesTheSpecialChromosomesByNameOrNumber) {
    const std::string settings = "threads 2\nprogress 0\n";
    run_cases({
        with_fileset(RunCase("chr naming Y and MT keeps them"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed", settings + "chr 1-22,X,XY,Y,MT\n"))
            .errors_lacks("on Y or MT left out")
            .console_has("Loci left out: 0 not on chr 1-22,X,XY,Y,MT; 8 kept\n"),
        with_fileset(RunCase("chr by PLINK's numbers"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed", settings + "chr 1-26\n"))
            .errors_lacks("on Y or MT left out")
            .console_has("Loci left out: 0 not on chr 1-26; 8 kept\n"),
        with_fileset(RunCase("chr of the autosomes and X"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed", settings + "chr 1-22,X\n"))
            .errors_has("Note: 2 loci on Y or MT left out; name them in chr to keep them\n")
            .console_has("Loci left out: 1 not on chr 1-22,X; 5 kept\n"),
    });
}

std::string fam_of(const std::string& phenotypes) {
    std::string fam;
    std::istringstream lines(fixture("sex.fam"));
    size_t k = 0;
    for (std::string line; std::getline(lines, line); ++k) fam += line.substr(0, line.size() - 1) + phenotypes[k] + "\n";
    return fam;
}

const std::string FAM_ZERO_ONE = fam_of("110001110010");  // the fixture's 2 2 1 1 1 2 2 2 1 1 2 1

// Codings and classes: each refusal is one line, names the file and what to
// write; the setting reads PLINK's --1 coding. The maf filter counts a
// male's X once: rsX3 has 4 minor alleles of 18 (0.2222), where a male
// counted twice would make it 5 of 22 (0.2273).
TEST(SexChromosomes, PhenotypeCodingsAndOneClassFiles) {
    ScratchDir reference_dir;
    const RunOutcome reference = run_case(
        with_fileset(RunCase("the fixture as it is")).file("parameters.txt", parameter_file("0.05", "sex.bed")),
        reference_dir);
    run_cases({
        with_fileset(RunCase("a .fam coded 0/1"))
            .file("sex.fam", FAM_ZERO_ONE)
            .file("parameters.txt", parameter_file("0.05", "sex.bed"))
            .exits(1)
            .console_has(READING + "Malformed PLINK file \"sex.fam\": line 3: phenotype \"0\" is not 1 (control) or 2 "
                                   "(case); the file's phenotypes are 0 and 1, as a file coded 0 (control) and 1 "
                                   "(case) reads: write 1 for a control and 2 for a case, or set pheno_coding 01\n")
            .leaves_no("results.txt"),
        with_fileset(RunCase("a .fam coded 0/1 read with pheno_coding 01"))
            .file("sex.fam", FAM_ZERO_ONE)
            .file("parameters.txt", parameter_file("0.05", "sex.bed", "pheno_coding 01\n"))
            .leaves("results.txt", reference.results),
        with_fileset(RunCase("a .fam of controls alone"))
            .file("sex.fam", fam_of("111111111111"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed"))
            .exits(1)
            .console_has(READING + "The .fam file \"sex.fam\" makes every one of the 12 samples a control (1), none "
                                   "a case (2), so there is nothing to compare: write 1 for a control and 2 for a case\n")
            .leaves_no("results.txt"),
        with_fileset(RunCase("a .fam of cases alone under pheno_coding 01"))
            .file("sex.fam", fam_of("111111111111"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed", "pheno_coding 01\n"))
            .exits(1)
            .console_has("The .fam file \"sex.fam\" makes every one of the 12 samples a case (1), none a control "
                         "(0), so there is nothing to compare: write 0 for a control and 1 for a case\n"),
        RunCase("a phenotype file of cases alone")
            .file("sex.vcf", fixture("sex.vcf"))
            .file("p.txt", "f1 m1 2\nf2 m2 2\nf3 m3 -9\n")
            .file("parameters.txt", parameter_file("0.05", "sex.vcf", "phenotypes p.txt\n"))
            .exits(1)
            .console_has(READING + "The phenotype file \"p.txt\" makes every one of the 2 samples of the data file "
                                   "with a phenotype a case (2), none a control (1), so there is nothing to compare: "
                                   "write 1 for a control and 2 for a case (0 and -9 missing)\n"),
        RunCase("a phenotype file coded 0/1")
            .file("sex.vcf", fixture("sex.vcf"))
            .file("p.txt", "f1 m1 1\nf2 m2 0\nf3 m3 0\n")
            .file("parameters.txt", parameter_file("0.05", "sex.vcf", "phenotypes p.txt\n"))
            .exits(1)
            .console_has("as a file coded 0 (control) and 1 (case) reads; write 1 for a control and 2 for a case, "
                         "or set pheno_coding 01\n"),
        RunCase("a phenotype file coded 0/1 read with pheno_coding 01")
            .file("sex.vcf", fixture("sex.vcf"))
            .file("p.txt", "FID IID PHENO\nf1 m1 1\nf2 m2 1\nf3 m3 0\nf4 m4 0\nf5 m5 0\nf6 w1 1\nf7 w2 1\n"
                           "f8 w3 1\nf9 w4 0\nf10 w5 0\nf11 u1 1\nf12 u2 0\n")
            .file("parameters.txt", parameter_file("0.05", "sex.vcf", "phenotypes p.txt\npheno_coding 01\n"))
            .checked_also([&reference](const RunOutcome& outcome, const ScratchDir&) {
                EXPECT_EQ(outcome.results, reference.results);
            }),
        RunCase("an unknown pheno_coding")
            .file("data.csv", SEPARATING)
            .file("parameters.txt", parameter_file("0.05", "data.csv", "pheno_coding 10\n"))
            .exits(1)
            .console_has("Unknown pheno_coding value \"10\" in parameters.txt: write pheno_coding 12 (1 control, 2 "
                         "case) or pheno_coding 01 (0 control, 1 case)\n"),
        // A CSV table's class column with one value is the method's input:
        // it runs, with the note it had.
        RunCase("a CSV table of one class")
            .file("data.csv", "a,b,class\n0,1,1\n1,2,1\n2,0,1\n")
            .file("parameters.txt", parameter_file("0.05", "data.csv"))
            .errors_has("Note: every sample of \"data.csv\" has class label 1, none 0"),
        with_fileset(RunCase("a maf below rsX3's"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed", "maf 0.222\n"))
            .console_has("Loci left out: 0 with a minor-allele frequency below 0.222 (maf); 6 kept\n"),
        with_fileset(RunCase("a maf between the two counts of rsX3"))
            .file("parameters.txt", parameter_file("0.05", "sex.bed", "maf 0.225\n"))
            .console_has("Loci left out: 1 with a minor-allele frequency below 0.225 (maf); 5 kept\n"),
    });
}

}  // namespace
