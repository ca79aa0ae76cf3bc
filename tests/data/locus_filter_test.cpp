// The maf and geno filters: each locus against both thresholds at and beside
// their edges, the counts, and the data set that keep_loci leaves.

#include "data/locus_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/genotype_checks.h"

namespace {

// 20 samples (40 alleles); each locus a list of codes, 3 missing.
struct LocusCase {
    const char* what;
    std::vector<int> codes;
};

std::vector<int> codes_of(int zeros, int ones, int twos, int missing) {
    std::vector<int> codes;
    codes.insert(codes.end(), zeros, 0);
    codes.insert(codes.end(), ones, 1);
    codes.insert(codes.end(), twos, 2);
    codes.insert(codes.end(), missing, 3);
    return codes;
}

GenotypeData data_of(const std::vector<std::vector<int>>& loci) {
    GenotypeData data;
    const int samples = static_cast<int>(loci[0].size());
    allocate_genotype_data(data, static_cast<int>(loci.size()), samples);
    for (size_t c = 0; c < loci.size(); ++c) {
        data.locus_names.push_back("l" + std::to_string(c));
        for (int s = 0; s < samples; ++s) set_genotype_code(data, static_cast<int>(c), s, loci[c][s]);
    }
    data.locus_names.push_back("class");
    for (int s = 0; s < samples; ++s) set_class_label(data, s, s % 2);
    return data;
}

std::vector<bool> passing(const GenotypeData& data, std::optional<double> maf, std::optional<double> geno,
                          LocusFilterCounts& counts) {
    return loci_passing(data, LocusFilterSettings{maf, geno}, counts);
}

TEST(LocusFilter, MafKeepsAFrequencyEqualToTheThreshold) {
    // Minor-allele counts over the called alleles: 2 of 40 is exactly 0.05.
    const GenotypeData data = data_of({
        codes_of(18, 2, 0, 0),   // 2 / 40 = 0.05: kept
        codes_of(19, 1, 0, 0),   // 1 / 40 = 0.025: left out
        codes_of(0, 2, 18, 0),   // the minor allele is the uncounted one: 2 / 40, kept
        codes_of(0, 0, 20, 0),   // constant: 0, left out
        codes_of(17, 2, 0, 1),   // 2 / 38 > 0.05: kept (missing calls do not count)
        codes_of(0, 0, 0, 20),   // no called genotype: left out
        codes_of(5, 10, 5, 0),   // 0.5: kept
    });
    LocusFilterCounts counts;
    EXPECT_EQ(passing(data, 0.05, std::nullopt, counts),
              (std::vector<bool>{true, false, true, false, true, false, true}));
    EXPECT_EQ(counts.by_maf, 3);
    EXPECT_EQ(counts.by_geno, 0);
    EXPECT_EQ(counts.kept, 4);
    // A threshold of 0 keeps every locus with a called genotype.
    EXPECT_EQ(passing(data, 0.0, std::nullopt, counts),
              (std::vector<bool>{true, true, true, true, true, false, true}));
}

TEST(LocusFilter, GenoKeepsAShareEqualToTheThreshold) {
    const GenotypeData data = data_of({
        codes_of(10, 8, 0, 2),   // 2 / 20 = 0.1: kept
        codes_of(10, 7, 0, 3),   // 0.15: left out
        codes_of(10, 10, 0, 0),  // none missing: kept
        codes_of(0, 0, 0, 20),   // all missing: left out
    });
    LocusFilterCounts counts;
    EXPECT_EQ(passing(data, std::nullopt, 0.1, counts), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(counts.by_geno, 2);
    EXPECT_EQ(counts.kept, 2);
    // geno 1 keeps even a locus without calls; geno 0 only complete ones.
    EXPECT_EQ(passing(data, std::nullopt, 1.0, counts), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(passing(data, std::nullopt, 0.0, counts), (std::vector<bool>{false, false, true, false}));
}

TEST(LocusFilter, BothFiltersCountALocusOnceUnderGenoFirst) {
    const GenotypeData data = data_of({
        codes_of(16, 0, 0, 4),  // fails both: counted by geno
        codes_of(20, 0, 0, 0),  // fails maf only
        codes_of(8, 8, 0, 4),   // fails geno only
        codes_of(10, 10, 0, 0), // passes both
    });
    LocusFilterCounts counts;
    EXPECT_EQ(passing(data, 0.01, 0.1, counts), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(counts.by_geno, 2);
    EXPECT_EQ(counts.by_maf, 1);
    EXPECT_EQ(counts.kept, 1);
}

TEST(LocusFilter, KeepLociLeavesTheKeptLociInOrder) {
    // 70 samples: the planes span two words, the padding must stay clear.
    std::vector<std::vector<int>> loci;
    for (int c = 0; c < 6; ++c) {
        std::vector<int> codes;
        for (int s = 0; s < 70; ++s) codes.push_back((s * (c + 1) + c) % 4);
        loci.push_back(codes);
    }
    GenotypeData data = data_of(loci);
    keep_loci(data, {false, true, true, false, false, true});
    ASSERT_EQ(data.locus_count, 3);
    EXPECT_EQ(data.column_count, 4);
    EXPECT_EQ(data.locus_names, (std::vector<std::string>{"l1", "l2", "l5", "class"}));
    EXPECT_EQ(data.planes.size(), size_t{3} * 2 * data.words_per_locus);
    const int kept[] = {1, 2, 5};
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 70; ++s) EXPECT_EQ(genotype_code(data, c, s), loci[kept[c]][s]);
    EXPECT_EQ(data.class_totals[1], 35);
    expect_padding_clear(data);

    keep_loci(data, {true, true, true});
    EXPECT_EQ(data.locus_count, 3);
    EXPECT_EQ(data.locus_names.back(), "class");
    keep_loci(data, {false, false, false});
    EXPECT_EQ(data.locus_count, 0);
    EXPECT_EQ(data.locus_names, (std::vector<std::string>{"class"}));
    EXPECT_TRUE(data.planes.empty());
}

}  // namespace
