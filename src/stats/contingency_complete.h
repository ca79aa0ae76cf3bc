#pragma once
// The contingency table of a pair whose loci have no missing call (common
// after quality control or imputation), from four counts of the pair and
// the loci's per-class margins instead of nine: with every sample in a cell,
// a locus's margin of each code is the sum of its row of the table.

#include "data/genotype_data.h"
#include "stats/class_planes.h"
#include "stats/contingency_table.h"
#include "stats/joint_counts.h"

// Whether every sample has a call at `locus`, from its margins.
bool locus_has_every_call(const GenotypeData& data, const LocusMargins& margins, int locus);

// count_contingency_cells(data, pair), the same counts, for a pair both of
// whose loci have every call.
CellCounts count_complete_cells(const GenotypeData& data, const LocusMargins& margins, Combination pair);

// build_contingency_table(data, pair), the same table, for a pair both of
// whose loci have every call.
ContingencyTable build_complete_contingency_table(const GenotypeData& data, const LocusMargins& margins,
                                                  Combination pair);

// The pair's counts by the cheaper way that its loci allow: the same counts
// whichever is taken.
CellCounts count_pair_cells(const GenotypeData& data, const LocusMargins& margins, Combination pair);

// count_pair_cells(data, margins, pair), the same counts, from the data's
// class-ordered planes (`planes`, make_class_planes(data)): half the
// popcounts either way. `first` keeps the code masks of the pair's first
// locus for the next pairs that share it (use_first_locus).
CellCounts count_pair_cells(const GenotypeData& data, const LocusMargins& margins, const ClassPlanes& planes,
                            FirstLocusCodes& first, Combination pair);
