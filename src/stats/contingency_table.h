#pragma once
// Per-class genotype counts of one pair of loci. Cell 3*g1 + g2 for the codes
// (g1, g2); samples with a missing code at either locus enter no cell.

#include "data/genotype_data.h"

inline constexpr int CELL_COUNT = 9;

struct ContingencyTable {
    double class_counts[2][CELL_COUNT] = {};
    double cell_totals[CELL_COUNT] = {};
};

struct Combination {
    int locus[2];
};

// What the counting kernels read of a pair: both planes of each locus and
// the class plane, data.words_per_locus words each.
struct PairPlanes {
    const uint64_t *a0, *a1, *b0, *b1, *cases;
};

inline PairPlanes pair_planes(const GenotypeData& data, Combination pair) {
    return PairPlanes{locus_plane(data, pair.locus[0], 0), locus_plane(data, pair.locus[0], 1),
                      locus_plane(data, pair.locus[1], 0), locus_plane(data, pair.locus[1], 1),
                      data.class_plane.data()};
}

// The table's counts as the counting kernels give them, before they are
// taken as doubles: per cell, the samples of both classes and the cases.
struct CellCounts {
    long long totals[CELL_COUNT];
    long long cases[CELL_COUNT];
};

// Counts by AND and popcount over the bit planes.
CellCounts count_contingency_cells(const GenotypeData& data, Combination pair);

// The counts as doubles: they are exact integers, so the doubles are those
// that per-sample increments of 1.0 would give.
ContingencyTable contingency_table_of(const CellCounts& cells);

// contingency_table_of(count_contingency_cells(data, pair)).
ContingencyTable build_contingency_table(const GenotypeData& data, Combination pair);
