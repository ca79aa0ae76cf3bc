#pragma once
// The counting kernels of contingency_kernels.h over class-ordered planes
// (class_planes.h): the same counts, with one popcount a word for each count
// where the sample-order planes need two (the count and its cases). Cells:
// 9 popcounts a word, for loci with missing calls; nested counts: 4, for
// loci called in every sample. Unlike those kernels, these write the counts
// into the arrays rather than add to them: the caller's zeros would be
// stored just before the kernel reads them back, and the read of a vector
// from fresh scalar stores waits for them to reach the cache.

#include "base/cpu_features.h"
#include "stats/class_planes.h"
#include "stats/contingency_kernels.h"
#include "stats/contingency_table.h"

// The pair is `first` (use_first_locus, class_planes.h) and locus `second`.
using ClassCellCounter = void (*)(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                                  long long totals[CELL_COUNT], long long case_counts[CELL_COUNT]);

// Plain C++; the compiler calls a library routine for the popcount.
void count_class_cells_portable(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                                long long totals[CELL_COUNT], long long case_counts[CELL_COUNT]);
// The same loop with the processor's popcount instruction: needs popcnt.
void count_class_cells_popcnt(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                              long long totals[CELL_COUNT], long long case_counts[CELL_COUNT]);
// Eight words at a time: needs avx512f and avx512_popcount.
void count_class_cells_avx512(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                              long long totals[CELL_COUNT], long long case_counts[CELL_COUNT]);
ClassCellCounter class_cell_counter_for(const CpuFeatures& cpu);

using ClassNestedCounter = void (*)(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                                    long long nested[NESTED_COUNTS], long long nested_cases[NESTED_COUNTS]);
void count_class_nested_portable(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                                 long long nested[NESTED_COUNTS], long long nested_cases[NESTED_COUNTS]);
void count_class_nested_popcnt(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                               long long nested[NESTED_COUNTS], long long nested_cases[NESTED_COUNTS]);
void count_class_nested_avx512(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                               long long nested[NESTED_COUNTS], long long nested_cases[NESTED_COUNTS]);
ClassNestedCounter class_nested_counter_for(const CpuFeatures& cpu);
