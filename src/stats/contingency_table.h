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

// Counts by AND and popcount over the bit planes; counts are exact integers,
// so the doubles are those that per-sample increments of 1.0 would give.
ContingencyTable build_contingency_table(const GenotypeData& data, Combination pair);
