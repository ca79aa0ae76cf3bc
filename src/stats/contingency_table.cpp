#include "stats/contingency_table.h"

#include <cassert>

#include <immintrin.h>

#include "base/genotype_planes.h"

namespace {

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

// Eight words at a time where the processor counts the bits of each 64-bit
// lane of a 512-bit register; masked loads take the last words. (GCC 12's
// own intrinsics read an undefined operand on purpose, which -Wuninitialized
// reports inside them.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f,avx512vpopcntdq"))) void count_cells_avx512(const GenotypeData& data,
                                                                           Combination pair,
                                                                           long long totals[CELL_COUNT],
                                                                           long long case_counts[CELL_COUNT]) {
    const uint64_t* a_lo = locus_plane(data, pair.locus[0], 0);
    const uint64_t* a_hi = locus_plane(data, pair.locus[0], 1);
    const uint64_t* b_lo = locus_plane(data, pair.locus[1], 0);
    const uint64_t* b_hi = locus_plane(data, pair.locus[1], 1);
    const uint64_t* cases = data.class_plane.data();
    __m512i total[CELL_COUNT], in_cases[CELL_COUNT];
    for (int c = 0; c < CELL_COUNT; ++c) total[c] = in_cases[c] = _mm512_setzero_si512();
    for (int w = 0; w < data.words_per_locus; w += 8) {
        const int left = data.words_per_locus - w;
        const __mmask8 lanes = left >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << left) - 1);
        const __m512i alo = _mm512_maskz_loadu_epi64(lanes, a_lo + w), ahi = _mm512_maskz_loadu_epi64(lanes, a_hi + w);
        const __m512i blo = _mm512_maskz_loadu_epi64(lanes, b_lo + w), bhi = _mm512_maskz_loadu_epi64(lanes, b_hi + w);
        const __m512i y = _mm512_maskz_loadu_epi64(lanes, cases + w);
        // The masks of code_masks (base/genotype_planes.h), eight words at once.
        const __m512i a[3] = {_mm512_andnot_si512(ahi, alo), _mm512_andnot_si512(alo, ahi), _mm512_and_si512(alo, ahi)};
        const __m512i b[3] = {_mm512_andnot_si512(bhi, blo), _mm512_andnot_si512(blo, bhi), _mm512_and_si512(blo, bhi)};
        for (int i = 0; i < 3; ++i) {
            const __m512i a_case = _mm512_and_si512(a[i], y);
            for (int j = 0; j < 3; ++j) {
                total[i * 3 + j] = _mm512_add_epi64(total[i * 3 + j], _mm512_popcnt_epi64(_mm512_and_si512(a[i], b[j])));
                in_cases[i * 3 + j] =
                    _mm512_add_epi64(in_cases[i * 3 + j], _mm512_popcnt_epi64(_mm512_and_si512(a_case, b[j])));
            }
        }
    }
    for (int c = 0; c < CELL_COUNT; ++c) {
        totals[c] += _mm512_reduce_add_epi64(total[c]);
        case_counts[c] += _mm512_reduce_add_epi64(in_cases[c]);
    }
}
#pragma GCC diagnostic pop

const bool HAS_POPCNT = __builtin_cpu_supports("popcnt");
const bool HAS_AVX512_POPCNT = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");

}  // namespace

ContingencyTable build_contingency_table(const GenotypeData& data, Combination pair) {
    assert(pair.locus[0] >= 0 && pair.locus[0] < data.locus_count);
    assert(pair.locus[1] >= 0 && pair.locus[1] < data.locus_count);
    long long totals[CELL_COUNT] = {}, case_counts[CELL_COUNT] = {};
    if (HAS_AVX512_POPCNT) count_cells_avx512(data, pair, totals, case_counts);
    else if (HAS_POPCNT) count_cells_popcnt(data, pair, totals, case_counts);
    else count_cells_portable(data, pair, totals, case_counts);

    ContingencyTable table;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        table.class_counts[0][cell] = static_cast<double>(totals[cell] - case_counts[cell]);
        table.class_counts[1][cell] = static_cast<double>(case_counts[cell]);
        table.cell_totals[cell] = static_cast<double>(totals[cell]);
    }
    return table;
}
