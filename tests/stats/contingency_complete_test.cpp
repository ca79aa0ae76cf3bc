// The table of a pair without missing calls, from four counts and the loci's
// margins, against the table counted cell by cell: the same integers on
// every sample count around the word boundaries, every mix of codes
// (constant loci, loci without one code), one class or both; the counts
// from the class-ordered planes; and which loci count as having every call.
#include <gtest/gtest.h>

#include "common/splitmix64.h"
#include "stats/contingency_complete.h"
#include "support/random_genotypes.h"

namespace {

// Four loci, codes drawn from {0, .., max_code[locus]} (a locus of 0 is
// constant); `missing_locus` gets one missing call when it is >= 0.
GenotypeData complete_data(int samples, uint64_t seed, bool one_class, int missing_locus = -1) {
    SplitMix64 random{seed};
    const int max_code[4] = {2, 0, 1, 2};
    GenotypeData data;
    allocate_genotype_data(data, 4, samples);
    for (int s = 0; s < samples; ++s) {
        for (int locus = 0; locus < 4; ++locus) {
            const int code = locus == missing_locus && s == samples / 2 ? MISSING_GENOTYPE
                                                                         : random.below(max_code[locus] + 1);
            set_genotype_code(data, locus, s, code);
        }
        set_class_label(data, s, one_class ? 0 : random.below(2));
    }
    return data;
}

TEST(CompleteContingencyTable, IsTheCountedTable) {
    for (int samples : {0, 1, 2, 63, 64, 65, 511, 512, 513, 1000}) {
        for (const bool one_class : {false, true}) {
            const GenotypeData data = complete_data(samples, 700 + static_cast<uint64_t>(samples), one_class);
            const LocusMargins margins = make_locus_margins(data);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) {
                    if (a == b) continue;
                    ASSERT_TRUE(locus_has_every_call(data, margins, a));
                    const Combination pair{{a, b}};
                    const ContingencyTable expected = build_contingency_table(data, pair);
                    const ContingencyTable table = build_complete_contingency_table(data, margins, pair);
                    for (int cell = 0; cell < CELL_COUNT; ++cell) {
                        const std::string where = "n=" + std::to_string(samples) + " pair " + std::to_string(a) +
                                                  "," + std::to_string(b) + " cell " + std::to_string(cell);
                        EXPECT_EQ(table.class_counts[0][cell], expected.class_counts[0][cell]) << where;
                        EXPECT_EQ(table.class_counts[1][cell], expected.class_counts[1][cell]) << where;
                        EXPECT_EQ(table.cell_totals[cell], expected.cell_totals[cell]) << where;
                    }
                }
        }
    }
}

// From the class-ordered planes: the nested counts where both loci are
// complete, the cells where one or both have a missing call.
TEST(PairCells, FromTheClassOrderedPlanesAreTheCountedCells) {
    for (const int cases : {0, 1, 64, 300, 513})
        for (const int controls : {0, 2, 63, 511, 700}) {
            const GenotypeData data = random_split_data(cases, controls, 40 + static_cast<uint64_t>(cases + controls));
            const LocusMargins margins = make_locus_margins(data);
            const ClassPlanes planes = make_class_planes(data);
            FirstLocusCodes first;  // kept from pair to pair, as the scan does
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) {
                    if (a == b) continue;
                    const Combination pair{{a, b}};
                    const CellCounts expected = count_contingency_cells(data, pair);
                    const CellCounts counted = count_pair_cells(data, margins, planes, first, pair);
                    for (int cell = 0; cell < CELL_COUNT; ++cell) {
                        const std::string where = std::to_string(cases) + " cases, " + std::to_string(controls) +
                                                  " controls, pair " + std::to_string(a) + "," + std::to_string(b) +
                                                  " cell " + std::to_string(cell);
                        EXPECT_EQ(counted.totals[cell], expected.totals[cell]) << where;
                        EXPECT_EQ(counted.cases[cell], expected.cases[cell]) << where;
                    }
                }
        }
}

TEST(CompleteContingencyTable, ALocusWithOneMissingCallHasNotEveryCall) {
    const GenotypeData data = complete_data(130, 9, false, 2);
    const LocusMargins margins = make_locus_margins(data);
    EXPECT_TRUE(locus_has_every_call(data, margins, 0));
    EXPECT_TRUE(locus_has_every_call(data, margins, 1));
    EXPECT_FALSE(locus_has_every_call(data, margins, 2));
    EXPECT_TRUE(locus_has_every_call(data, margins, 3));
}

}  // namespace
