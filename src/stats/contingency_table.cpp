#include "stats/contingency_table.h"

#include <cassert>

namespace {

// Masks of the samples whose code at a locus is 0, 1 and 2, from the two
// planes of one word. Missing calls and padding (v = 0) are in none of them.
inline void code_masks(uint64_t lo, uint64_t hi, uint64_t masks[3]) {
    masks[0] = lo & ~hi;  // v = 1
    masks[1] = ~lo & hi;  // v = 2
    masks[2] = lo & hi;   // v = 3
}

// The counting loop, inlined twice: into a function built for the
// processor's popcount instruction and into one without it (where the
// compiler calls a library routine). Counts are integers, so both give the
// same table.
inline __attribute__((always_inline)) void count_cells(const GenotypeData& data, Combination pair,
                                                       long long totals[CELL_COUNT],
                                                       long long case_counts[CELL_COUNT]) {
    const uint64_t* a_lo = locus_plane(data, pair.locus[0], 0);
    const uint64_t* a_hi = locus_plane(data, pair.locus[0], 1);
    const uint64_t* b_lo = locus_plane(data, pair.locus[1], 0);
    const uint64_t* b_hi = locus_plane(data, pair.locus[1], 1);
    const uint64_t* cases = data.class_plane.data();
    // Counted in locals, which stay in registers; the caller's arrays could
    // alias the planes as far as the compiler knows.
    long long total[CELL_COUNT] = {}, in_cases[CELL_COUNT] = {};
    for (int w = 0; w < data.words_per_locus; ++w) {
        uint64_t a[3], b[3];
        code_masks(a_lo[w], a_hi[w], a);
        code_masks(b_lo[w], b_hi[w], b);
        const uint64_t case_word = cases[w];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const uint64_t cell = a[i] & b[j];
                total[i * 3 + j] += __builtin_popcountll(cell);
                in_cases[i * 3 + j] += __builtin_popcountll(cell & case_word);
            }
    }
    for (int c = 0; c < CELL_COUNT; ++c) {
        totals[c] += total[c];
        case_counts[c] += in_cases[c];
    }
}

__attribute__((target("popcnt"))) void count_cells_popcnt(const GenotypeData& data, Combination pair,
                                                          long long totals[CELL_COUNT],
                                                          long long case_counts[CELL_COUNT]) {
    count_cells(data, pair, totals, case_counts);
}

void count_cells_portable(const GenotypeData& data, Combination pair, long long totals[CELL_COUNT],
                          long long case_counts[CELL_COUNT]) {
    count_cells(data, pair, totals, case_counts);
}

const bool HAS_POPCNT = __builtin_cpu_supports("popcnt");

}  // namespace

ContingencyTable build_contingency_table(const GenotypeData& data, Combination pair) {
    assert(pair.locus[0] >= 0 && pair.locus[0] < data.locus_count);
    assert(pair.locus[1] >= 0 && pair.locus[1] < data.locus_count);
    long long totals[CELL_COUNT] = {}, case_counts[CELL_COUNT] = {};
    if (HAS_POPCNT) count_cells_popcnt(data, pair, totals, case_counts);
    else count_cells_portable(data, pair, totals, case_counts);

    ContingencyTable table;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        table.class_counts[0][cell] = static_cast<double>(totals[cell] - case_counts[cell]);
        table.class_counts[1][cell] = static_cast<double>(case_counts[cell]);
        table.cell_totals[cell] = static_cast<double>(totals[cell]);
    }
    return table;
}
