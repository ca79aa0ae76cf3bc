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
