/*
 * Counts the samples of a pair by joint genotype, 64 to a word, by ANDing bit planes and counting
 * the bits left. There are two families: one fills all nine cells, the other only the four nested
 * counts from which a table without missing calls can be solved. Each family has a portable, a
 * popcnt and an AVX-512 twin, and the selectors at the end pick one from the processor's features.
 * The kernels share no state and add to the caller's arrays, so the caller has to zero these
 * first.
 */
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
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f,avx512vpopcntdq"))) void count_cells_avx512(const GenotypeData& data,
                                                                           Combination pair,
                                                                           long long totals[CELL_COUNT],
                                                                           long long case_counts[CELL_COUNT]) {
    const PairPlanes p = pair_planes(data, pair);
    __m512i total[CELL_COUNT], in_cases[CELL_COUNT];
    // Each accumulator keeps eight independent 64-bit sums, one per lane, which are only joined
    // after the loop.
    for (int c = 0; c < CELL_COUNT; ++c) total[c] = in_cases[c] = _mm512_setzero_si512();
    for (int w = 0; w < data.words_per_locus; w += 8) {
        const int left = data.words_per_locus - w;
        // One bit per word still to be read. With 19 words the third round starts at 16, left is 3
        // and the mask is 0b111. The full case is split off because shifting a 32-bit one by 32 or
        // more is undefined.
        const __mmask8 lanes = left >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << left) - 1);
        // Lanes outside the mask are not read, so the load never runs past the end of a plane, and
        // they come back as zero.
        const __m512i alo = _mm512_maskz_loadu_epi64(lanes, p.a0 + w), ahi = _mm512_maskz_loadu_epi64(lanes, p.a1 + w);
        const __m512i blo = _mm512_maskz_loadu_epi64(lanes, p.b0 + w), bhi = _mm512_maskz_loadu_epi64(lanes, p.b1 + w);
        const __m512i y = _mm512_maskz_loadu_epi64(lanes, p.cases + w);
        // The masks of code_masks (base/genotype_planes.h), eight words at once.
        const __m512i a[3] = {_mm512_andnot_si512(ahi, alo), _mm512_andnot_si512(alo, ahi), _mm512_and_si512(alo, ahi)};
        // The andnot intrinsic complements its first operand: (bhi, blo) means low set and high
        // clear, which is code 0. Swapping the operands would exchange codes 0 and 1.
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
        // Adds the eight lanes into one number; the order of the lanes does not matter for
        // integers.
        totals[c] += _mm512_reduce_add_epi64(total[c]);
        case_counts[c] += _mm512_reduce_add_epi64(in_cases[c]);
    }
}
// Same loop shape as count_cells_avx512, but with four products per block instead of nine, each
// counted for all samples and for the cases.
__attribute__((target("avx512f,avx512vpopcntdq"))) void count_nested_avx512(const GenotypeData& data,
                                                                            Combination pair,
                                                                            long long nested[NESTED_COUNTS],
                                                                            long long nested_cases[NESTED_COUNTS]) {
    const PairPlanes p = pair_planes(data, pair);
    __m512i total[NESTED_COUNTS], in_cases[NESTED_COUNTS];
    for (int k = 0; k < NESTED_COUNTS; ++k) total[k] = in_cases[k] = _mm512_setzero_si512();
    for (int w = 0; w < data.words_per_locus; w += 8) {
        const int left = data.words_per_locus - w;
        // The last block may be short: the mask then covers only its remaining words, and the
        // zeroed lanes add nothing to the counts.
        const __mmask8 lanes = left >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << left) - 1);
        const __m512i alo = _mm512_maskz_loadu_epi64(lanes, p.a0 + w), ahi = _mm512_maskz_loadu_epi64(lanes, p.a1 + w);
        const __m512i blo = _mm512_maskz_loadu_epi64(lanes, p.b0 + w), bhi = _mm512_maskz_loadu_epi64(lanes, p.b1 + w);
        const __m512i y = _mm512_maskz_loadu_epi64(lanes, p.cases + w);
        // The high plane alone stands for code >= 1, so unlike in the nine-cell kernel no
        // complement is needed.
        const __m512i a[2] = {ahi, _mm512_and_si512(alo, ahi)}, b[2] = {bhi, _mm512_and_si512(blo, bhi)};
        for (int i = 0; i < 2; ++i) {
            const __m512i a_case = _mm512_and_si512(a[i], y);
            for (int j = 0; j < 2; ++j) {
                total[i * 2 + j] = _mm512_add_epi64(total[i * 2 + j], _mm512_popcnt_epi64(_mm512_and_si512(a[i], b[j])));
                in_cases[i * 2 + j] =
                    _mm512_add_epi64(in_cases[i * 2 + j], _mm512_popcnt_epi64(_mm512_and_si512(a_case, b[j])));
            }
        }
    }
    for (int k = 0; k < NESTED_COUNTS; ++k) {
        nested[k] += _mm512_reduce_add_epi64(total[k]);
        nested_cases[k] += _mm512_reduce_add_epi64(in_cases[k]);
    }
}
#pragma GCC diagnostic pop

// Tested from widest to plainest, so the first match is the fastest. The AVX-512 twin is compiled
// for both of its features, and having only one of them is not enough to run it.
NestedCounter nested_counter_for(const CpuFeatures& cpu) {
    if (cpu.avx512f && cpu.avx512_popcount) return count_nested_avx512;
    if (cpu.popcnt) return count_nested_popcnt;
    return count_nested_portable;
}

// Must demand the same features as the target attributes of the functions it returns; a looser
// test would lead to an illegal instruction.
CellCounter cell_counter_for(const CpuFeatures& cpu) {
    if (cpu.avx512f && cpu.avx512_popcount) return count_cells_avx512;
    if (cpu.popcnt) return count_cells_popcnt;
    return count_cells_portable;
}
