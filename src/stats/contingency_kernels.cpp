#include "stats/contingency_kernels.h"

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
    const PairPlanes p = pair_planes(data, pair);
    // Counted in locals, which stay in registers; the caller's arrays could
    // alias the planes as far as the compiler knows.
    long long total[CELL_COUNT] = {}, in_cases[CELL_COUNT] = {};
    for (int w = 0; w < data.words_per_locus; ++w) {
        uint64_t a[3], b[3];
        // Turns the two planes of a locus into one mask per code: low plane alone is code 0, high
        // plane alone code 1, both code 2. A missing call has neither bit set and so falls in no
        // mask.
        code_masks(p.a0[w], p.a1[w], a);
        code_masks(p.b0[w], p.b1[w], b);
        const uint64_t case_word = p.cases[w];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const uint64_t cell = a[i] & b[j];
                // The three masks of a locus are disjoint, so a sample is counted in at most one
                // of the nine cells.
                total[i * 3 + j] += __builtin_popcountll(cell);
                in_cases[i * 3 + j] += __builtin_popcountll(cell & case_word);
            }
    }
    for (int c = 0; c < CELL_COUNT; ++c) {
        totals[c] += total[c];
        case_counts[c] += in_cases[c];
    }
}

// The nested counts: at least one copy is plane 1, two copies both planes.
inline __attribute__((always_inline)) void count_nested(const GenotypeData& data, Combination pair,
                                                        long long nested[NESTED_COUNTS],
                                                        long long nested_cases[NESTED_COUNTS]) {
    const PairPlanes p = pair_planes(data, pair);
    long long total[NESTED_COUNTS] = {}, in_cases[NESTED_COUNTS] = {};
    for (int w = 0; w < data.words_per_locus; ++w) {
        // Index 0 holds the samples with code 1 or 2, index 1 those with code 2, so the second
        // mask is a subset of the first and the four counts overlap. A pair with codes (2, 1)
        // raises counts 0 and 2, and one with (2, 2) raises all four.
        const uint64_t a[2] = {p.a1[w], p.a0[w] & p.a1[w]}, b[2] = {p.b1[w], p.b0[w] & p.b1[w]};
        const uint64_t case_word = p.cases[w];
        for (int i = 0; i < 2; ++i) {
            // ANDing the class word in here, outside the inner loop, does it once per mask of the
            // first locus instead of once per product.
            const uint64_t a_case = a[i] & case_word;
            for (int j = 0; j < 2; ++j) {
                total[i * 2 + j] += __builtin_popcountll(a[i] & b[j]);
                in_cases[i * 2 + j] += __builtin_popcountll(a_case & b[j]);
            }
        }
    }
    for (int k = 0; k < NESTED_COUNTS; ++k) {
        nested[k] += total[k];
        nested_cases[k] += in_cases[k];
    }
}

}  // namespace

// The target attribute lets the inlined loop use the popcnt instruction, so this may run only on a
// processor that has it; nested_counter_for checks that.
__attribute__((target("popcnt"))) void count_nested_popcnt(const GenotypeData& data, Combination pair,
                                                           long long nested[NESTED_COUNTS],
                                                           long long nested_cases[NESTED_COUNTS]) {
    count_nested(data, pair, nested, nested_cases);
}

void count_nested_portable(const GenotypeData& data, Combination pair, long long nested[NESTED_COUNTS],
                           long long nested_cases[NESTED_COUNTS]) {
    count_nested(data, pair, nested, nested_cases);
}

// As with the nested twin, callers must have checked for popcnt before calling this directly.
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
//
// The sums are named registers, not arrays: GCC keeps an array of vectors in
// memory and stores every sum back on every step, and those stores, not the
// popcounts, then bound the loop (18 stores a step for the cells).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {

#define EPIFRONT_AVX512_POPCOUNT __attribute__((target("avx512f,avx512vpopcntdq"), always_inline)) inline

// sum + the bits set in each lane of `bits`.
EPIFRONT_AVX512_POPCOUNT __m512i add_bits(__m512i sum, __m512i bits) {
    return _mm512_add_epi64(sum, _mm512_popcnt_epi64(bits));
}

// The mask of the words w..w+7 that exist, for a loop of `words` words.
EPIFRONT_AVX512_POPCOUNT __mmask8 word_lanes(int words, int w) {
    const int left = words - w;
    return left >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << left) - 1);
}

// One cell: its samples, and those of them among the cases.
struct CellSums {
    __m512i total, cases;
};

EPIFRONT_AVX512_POPCOUNT void add_cell(CellSums& sums, __m512i first, __m512i first_cases, __m512i second) {
    sums.total = add_bits(sums.total, _mm512_and_si512(first, second));
    sums.cases = add_bits(sums.cases, _mm512_and_si512(first_cases, second));
}

EPIFRONT_AVX512_POPCOUNT void add_sums(const CellSums& sums, long long& total, long long& cases) {
    total += _mm512_reduce_add_epi64(sums.total);
    cases += _mm512_reduce_add_epi64(sums.cases);
}

}  // namespace

__attribute__((target("avx512f,avx512vpopcntdq"))) void count_cells_avx512(const GenotypeData& data,
                                                                           Combination pair,
                                                                           long long totals[CELL_COUNT],
                                                                           long long case_counts[CELL_COUNT]) {
    const PairPlanes p = pair_planes(data, pair);
    const __m512i zero = _mm512_setzero_si512();
    CellSums s00{zero, zero}, s01{zero, zero}, s02{zero, zero}, s10{zero, zero}, s11{zero, zero}, s12{zero, zero},
        s20{zero, zero}, s21{zero, zero}, s22{zero, zero};
    for (int w = 0; w < data.words_per_locus; w += 8) {
        const __mmask8 lanes = word_lanes(data.words_per_locus, w);
        const __m512i alo = _mm512_maskz_loadu_epi64(lanes, p.a0 + w), ahi = _mm512_maskz_loadu_epi64(lanes, p.a1 + w);
        const __m512i blo = _mm512_maskz_loadu_epi64(lanes, p.b0 + w), bhi = _mm512_maskz_loadu_epi64(lanes, p.b1 + w);
        const __m512i y = _mm512_maskz_loadu_epi64(lanes, p.cases + w);
        // The masks of code_masks (base/genotype_planes.h), eight words at once.
        const __m512i a0 = _mm512_andnot_si512(ahi, alo), a1 = _mm512_andnot_si512(alo, ahi),
                      a2 = _mm512_and_si512(alo, ahi);
        const __m512i b0 = _mm512_andnot_si512(bhi, blo), b1 = _mm512_andnot_si512(blo, bhi),
                      b2 = _mm512_and_si512(blo, bhi);
        const __m512i a0y = _mm512_and_si512(a0, y), a1y = _mm512_and_si512(a1, y), a2y = _mm512_and_si512(a2, y);
        add_cell(s00, a0, a0y, b0);
        add_cell(s01, a0, a0y, b1);
        add_cell(s02, a0, a0y, b2);
        add_cell(s10, a1, a1y, b0);
        add_cell(s11, a1, a1y, b1);
        add_cell(s12, a1, a1y, b2);
        add_cell(s20, a2, a2y, b0);
        add_cell(s21, a2, a2y, b1);
        add_cell(s22, a2, a2y, b2);
    }
    // Cell 3 g1 + g2; no pointer to a sum, which would send them all to memory.
    add_sums(s00, totals[0], case_counts[0]);
    add_sums(s01, totals[1], case_counts[1]);
    add_sums(s02, totals[2], case_counts[2]);
    add_sums(s10, totals[3], case_counts[3]);
    add_sums(s11, totals[4], case_counts[4]);
    add_sums(s12, totals[5], case_counts[5]);
    add_sums(s20, totals[6], case_counts[6]);
    add_sums(s21, totals[7], case_counts[7]);
    add_sums(s22, totals[8], case_counts[8]);
}
__attribute__((target("avx512f,avx512vpopcntdq"))) void count_nested_avx512(const GenotypeData& data,
                                                                            Combination pair,
                                                                            long long nested[NESTED_COUNTS],
                                                                            long long nested_cases[NESTED_COUNTS]) {
    const PairPlanes p = pair_planes(data, pair);
    const __m512i zero = _mm512_setzero_si512();
    CellSums at_least_both{zero, zero}, at_least_two{zero, zero}, two_at_least{zero, zero}, two_two{zero, zero};
    for (int w = 0; w < data.words_per_locus; w += 8) {
        const __mmask8 lanes = word_lanes(data.words_per_locus, w);
        const __m512i alo = _mm512_maskz_loadu_epi64(lanes, p.a0 + w), ahi = _mm512_maskz_loadu_epi64(lanes, p.a1 + w);
        const __m512i blo = _mm512_maskz_loadu_epi64(lanes, p.b0 + w), bhi = _mm512_maskz_loadu_epi64(lanes, p.b1 + w);
        const __m512i y = _mm512_maskz_loadu_epi64(lanes, p.cases + w);
        // Code >= 1 is plane 1, code 2 both planes.
        const __m512i a_two = _mm512_and_si512(alo, ahi), b_two = _mm512_and_si512(blo, bhi);
        const __m512i a_at_least_y = _mm512_and_si512(ahi, y), a_two_y = _mm512_and_si512(a_two, y);
        add_cell(at_least_both, ahi, a_at_least_y, bhi);
        add_cell(at_least_two, ahi, a_at_least_y, b_two);
        add_cell(two_at_least, a_two, a_two_y, bhi);
        add_cell(two_two, a_two, a_two_y, b_two);
    }
    add_sums(at_least_both, nested[0], nested_cases[0]);
    add_sums(at_least_two, nested[1], nested_cases[1]);
    add_sums(two_at_least, nested[2], nested_cases[2]);
    add_sums(two_two, nested[3], nested_cases[3]);
}
#undef EPIFRONT_AVX512_POPCOUNT
#pragma GCC diagnostic pop

NestedCounter nested_counter_for(const CpuFeatures& cpu) {
    return fastest_popcount_twin(cpu, count_nested_avx512, count_nested_popcnt, count_nested_portable);
}

CellCounter cell_counter_for(const CpuFeatures& cpu) {
    return fastest_popcount_twin(cpu, count_cells_avx512, count_cells_popcnt, count_cells_portable);
}
