#pragma once
// The counting kernels behind build_contingency_table, one per processor
// feature set. Each adds, for every cell 3*g1 + g2 of the pair, the samples
// with those codes to totals[] and those among them with class 1 to
// case_counts[]; missing calls and padding enter no cell. Counts are
// integers, so every twin gives the same table as the portable one.

#include "base/cpu_features.h"
#include "data/genotype_data.h"
#include "stats/contingency_table.h"

using CellCounter = void (*)(const GenotypeData& data, Combination pair, long long totals[CELL_COUNT],
                             long long case_counts[CELL_COUNT]);

// Plain C++; the compiler calls a library routine for the popcount.
void count_cells_portable(const GenotypeData& data, Combination pair, long long totals[CELL_COUNT],
                          long long case_counts[CELL_COUNT]);

// The same loop with the processor's popcount instruction: needs popcnt.
void count_cells_popcnt(const GenotypeData& data, Combination pair, long long totals[CELL_COUNT],
                        long long case_counts[CELL_COUNT]);

// Eight words (512 samples) at a time: needs avx512f and avx512_popcount.
void count_cells_avx512(const GenotypeData& data, Combination pair, long long totals[CELL_COUNT],
                        long long case_counts[CELL_COUNT]);

// The fastest twin that `cpu` can run.
CellCounter cell_counter_for(const CpuFeatures& cpu);

// Without a missing call at either locus the table follows from the loci's
// margins and 4 counts (contingency_complete.h), 8 popcounts a word instead
// of 18. Each twin adds to nested[] the samples of the pair whose codes are
// (>= 1, >= 1), (>= 1, 2), (2, >= 1) and (2, 2), and those among them with
// class 1 to nested_cases[]: code >= 1 is plane 1 alone and code 2 both
// planes, so missing calls and padding enter none of them.
inline constexpr int NESTED_COUNTS = 4;
using NestedCounter = void (*)(const GenotypeData& data, Combination pair, long long nested[NESTED_COUNTS],
                               long long nested_cases[NESTED_COUNTS]);
void count_nested_portable(const GenotypeData& data, Combination pair, long long nested[NESTED_COUNTS],
                           long long nested_cases[NESTED_COUNTS]);
void count_nested_popcnt(const GenotypeData& data, Combination pair, long long nested[NESTED_COUNTS],
                         long long nested_cases[NESTED_COUNTS]);
void count_nested_avx512(const GenotypeData& data, Combination pair, long long nested[NESTED_COUNTS],
                         long long nested_cases[NESTED_COUNTS]);
NestedCounter nested_counter_for(const CpuFeatures& cpu);
