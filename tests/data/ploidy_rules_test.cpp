#include "data/ploidy_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "data/load_genotype_data.h"
#include "support/failure_text.h"

namespace {

// Five loci of six samples: m1 and m2 male, w1 and w2 female, u1 and u2 of
// unknown sex; codes per sample in that order (3 missing).
GenotypeData small_data(const std::vector<std::string>& chromosomes, const std::vector<std::vector<int>>& codes) {
    GenotypeData data;
    allocate_genotype_data(data, static_cast<int>(codes.size()), 6);
    data.locus_chromosomes = chromosomes;
    data.locus_positions.assign(codes.size(), 1);
    for (size_t l = 0; l < codes.size(); ++l) {
        data.locus_names.push_back("l" + std::to_string(l));
        for (int s = 0; s < 6; ++s) set_genotype_code(data, static_cast<int>(l), s, codes[l][s]);
    }
    data.locus_names.push_back("PHENOTYPE");
    for (int s = 0; s < 6; ++s) set_class_label(data, s, s % 2);
    set_male(data, 0);
    set_male(data, 1);
    return data;
}

// Which calls are set missing where: a male's heterozygous X call; on Y
// every call of a sample not known male and a male's heterozygous one; on
// MT every heterozygous call; nothing on an autosome or XY.
TEST(PloidyRules, SetMissingTheCallsThatASingleCopyCannotHold) {
    GenotypeData data = small_data({"1", "X", "XY", "Y", "MT"}, {
                                                                   {1, 1, 1, 1, 1, 1},
                                                                   {1, 2, 1, 0, 1, 3},
                                                                   {1, 1, 1, 1, 1, 1},
                                                                   {1, 2, 0, 1, 2, 0},
                                                                   {1, 2, 1, 0, 3, 2},
                                                               });
    const PloidyCounts counts = apply_ploidy_rules(data);
    EXPECT_EQ(counts.male_x_heterozygous, 1);
    EXPECT_EQ(counts.y_mt_set_missing, 1 + 4 + 2);
    const int after[5][6] = {
        {1, 1, 1, 1, 1, 1}, {3, 2, 1, 0, 1, 3}, {1, 1, 1, 1, 1, 1}, {3, 2, 3, 3, 3, 3}, {3, 2, 3, 0, 3, 2},
    };
    for (int l = 0; l < 5; ++l)
        for (int s = 0; s < 6; ++s) EXPECT_EQ(genotype_code(data, l, s), after[l][s]) << "locus " << l << " sample " << s;
}

// A single copy counts one allele: on X a male's 2 is one copy of one
// allele, a female's or an unknown sex's two of two.
TEST(PloidyRules, CountAMalesXOnce) {
    GenotypeData data = small_data({"1", "23", "chrMT"}, {{2, 2, 1, 0, 0, 3}, {2, 2, 1, 0, 0, 3}, {2, 0, 0, 2, 0, 3}});
    apply_ploidy_rules(data);
    const LocusAlleles autosome = locus_alleles(data, 0), x = locus_alleles(data, 1), mt = locus_alleles(data, 2);
    EXPECT_EQ(autosome.copies, 2 + 2 + 1);
    EXPECT_EQ(autosome.total, 10);
    EXPECT_EQ(x.copies, 1 + 1 + 1);
    EXPECT_EQ(x.total, 1 + 1 + 2 + 2 + 2);
    EXPECT_EQ(mt.copies, 2);
    EXPECT_EQ(mt.total, 5);
    EXPECT_DOUBLE_EQ(minor_allele_frequency(autosome), 5.0 / 10.0);
    EXPECT_DOUBLE_EQ(minor_allele_frequency(x), 3.0 / 8.0);
    EXPECT_DOUBLE_EQ(minor_allele_frequency(mt), 2.0 / 5.0);
    EXPECT_TRUE(std::isnan(minor_allele_frequency(LocusAlleles{})));
}

const std::string FIXTURE = std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/sex/";

struct FixtureLoad {
    const char* infile;
    const char* phenotypes;
};

// The fixture (tests/data/fixtures/sex/make-fixture.sh) as a fileset, as a
// VCF with haploid male calls whose sexes the calls tell, and as a VCF of
// diploid calls with the sexes in the phenotype file.
const FixtureLoad LOADS[] = {{"sex.bed", ""}, {"sex.vcf", "sex.pheno"}, {"sex-diploid.vcf", "sexes.pheno"}};

GenotypeData load_fixture(const FixtureLoad& load, bool keep_haploid, LoadReport& report) {
    DataSettings settings;
    settings.format = data_format_of(load.infile);
    settings.phenotypes = *load.phenotypes ? FIXTURE + load.phenotypes : "";
    settings.keep_haploid_chromosomes = keep_haploid;
    GenotypeData data;
    std::string error;
    EXPECT_TRUE(succeeded(load_genotype_data(FIXTURE + load.infile, settings, data, report), error)) << error;
    return data;
}

std::map<std::string, double> frequencies(const GenotypeData& data) {
    std::map<std::string, double> by_name;
    for (int l = 0; l < data.locus_count; ++l) by_name[data.locus_names[l]] = minor_allele_frequency(locus_alleles(data, l));
    return by_name;
}

// PLINK 1.9's --freq on the fileset (freq.txt beside it), to its four
// digits: a male's X counted once, an unknown sex's twice, Y on males alone.
TEST(PloidyRules, FixtureFrequenciesAreThoseOfPlinkInEveryFormat) {
    const std::map<std::string, double> plink = {
        {"rs1", 0.4583}, {"rs2", 0.4167}, {"rsX1", 0.4211}, {"rsX2", 0.4444},
        {"rsX3", 0.2222}, {"rsY", 0.4},   {"rsXY", 0.4167}, {"rsMT", 0.3333},
    };
    for (const FixtureLoad& load : LOADS) {
        SCOPED_TRACE(load.infile);
        LoadReport report;
        const GenotypeData data = load_fixture(load, true, report);
        const std::map<std::string, double> ours = frequencies(data);
        ASSERT_EQ(ours.size(), plink.size());
        for (const auto& [name, frequency] : plink) EXPECT_NEAR(ours.at(name), frequency, 0.00005) << name;
        EXPECT_EQ(report.notes, std::vector<std::string>({
                                    "1 heterozygous call of a male on X set missing: a male has one X outside its pseudo-autosomal part (XY)",
                                }));
    }
}

// Every format gives the same data set: names, codes, sexes; Y and MT are
// left out and noted by default.
TEST(PloidyRules, FixtureLoadsAlikeAsAFilesetAndAsVcf) {
    LoadReport first_report;
    const GenotypeData first = load_fixture(LOADS[0], false, first_report);
    EXPECT_EQ(first.locus_count, 6);
    EXPECT_EQ(first_report.loci_read, 8);
    EXPECT_EQ(first_report.notes.front(), "2 loci on Y or MT left out; name them in chr to keep them");
    for (const FixtureLoad& load : LOADS) {
        SCOPED_TRACE(load.infile);
        LoadReport report;
        const GenotypeData data = load_fixture(load, false, report);
        EXPECT_EQ(report.notes, first_report.notes);
        EXPECT_EQ(data.locus_names, first.locus_names);
        EXPECT_EQ(data.planes, first.planes);
        EXPECT_EQ(data.class_plane, first.class_plane);
        EXPECT_EQ(data.male_plane, std::vector<uint64_t>({0x1F}));  // m1 to m5
        // The male's heterozygous call on rsX2 is missing; u1's stays.
        EXPECT_EQ(genotype_code(data, 3, 2), MISSING_GENOTYPE);
        EXPECT_EQ(genotype_code(data, 2, 10), 1);
    }
}

}  // namespace
