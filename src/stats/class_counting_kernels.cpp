#include "stats/class_counting_kernels.h"

#include <immintrin.h>

#include "base/genotype_planes.h"

namespace {

// Both planes of both loci of a pair.
struct ClassPairPlanes {
    const uint64_t *a0, *a1, *b0, *b1;
};

ClassPairPlanes class_pair_planes(const ClassPlanes& planes, Combination pair) {
    return ClassPairPlanes{class_locus_plane(planes, pair.locus[0], 0), class_locus_plane(planes, pair.locus[0], 1),
                           class_locus_plane(planes, pair.locus[1], 0), class_locus_plane(planes, pair.locus[1], 1)};
}

// The loops, inlined twice: into a function built for the processor's
// popcount instruction and into one without it. Each adds the words
// [begin, end) to `sums`, counted in locals that stay in registers.
inline __attribute__((always_inline)) void add_cells(const ClassPairPlanes& p, int begin, int end,
                                                     long long sums[CELL_COUNT]) {
    long long local[CELL_COUNT] = {};
    for (int w = begin; w < end; ++w) {
        uint64_t a[3], b[3];
        code_masks(p.a0[w], p.a1[w], a);
        code_masks(p.b0[w], p.b1[w], b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) local[i * 3 + j] += __builtin_popcountll(a[i] & b[j]);
    }
    for (int c = 0; c < CELL_COUNT; ++c) sums[c] += local[c];
}

inline __attribute__((always_inline)) void count_class_cells(const ClassPlanes& planes, Combination pair,
                                                             long long totals[CELL_COUNT],
                                                             long long case_counts[CELL_COUNT]) {
    const ClassPairPlanes p = class_pair_planes(planes, pair);
    long long in_cases[CELL_COUNT] = {}, in_controls[CELL_COUNT] = {};
    add_cells(p, 0, planes.case_words, in_cases);
    add_cells(p, planes.case_words, planes.words_per_plane, in_controls);
    for (int c = 0; c < CELL_COUNT; ++c) {
        totals[c] = in_cases[c] + in_controls[c];
        case_counts[c] = in_cases[c];
    }
}

// (>= 1, >= 1), (>= 1, 2), (2, >= 1), (2, 2): code >= 1 is plane 1, code 2
// both planes.
inline __attribute__((always_inline)) void add_nested(const ClassPairPlanes& p, int begin, int end,
                                                      long long sums[NESTED_COUNTS]) {
    long long local[NESTED_COUNTS] = {};
    for (int w = begin; w < end; ++w) {
        const uint64_t a[2] = {p.a1[w], p.a0[w] & p.a1[w]}, b[2] = {p.b1[w], p.b0[w] & p.b1[w]};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) local[i * 2 + j] += __builtin_popcountll(a[i] & b[j]);
    }
    for (int k = 0; k < NESTED_COUNTS; ++k) sums[k] += local[k];
}

inline __attribute__((always_inline)) void count_class_nested(const ClassPlanes& planes, Combination pair,
                                                              long long nested[NESTED_COUNTS],
                                                              long long nested_cases[NESTED_COUNTS]) {
    const ClassPairPlanes p = class_pair_planes(planes, pair);
    long long in_cases[NESTED_COUNTS] = {}, in_controls[NESTED_COUNTS] = {};
    add_nested(p, 0, planes.case_words, in_cases);
    add_nested(p, planes.case_words, planes.words_per_plane, in_controls);
    for (int k = 0; k < NESTED_COUNTS; ++k) {
        nested[k] = in_cases[k] + in_controls[k];
        nested_cases[k] = in_cases[k];
    }
}

}  // namespace

void count_class_cells_portable(const ClassPlanes& planes, Combination pair, long long totals[CELL_COUNT],
                                long long case_counts[CELL_COUNT]) {
    count_class_cells(planes, pair, totals, case_counts);
}

__attribute__((target("popcnt"))) void count_class_cells_popcnt(const ClassPlanes& planes, Combination pair,
                                                                long long totals[CELL_COUNT],
                                                                long long case_counts[CELL_COUNT]) {
    count_class_cells(planes, pair, totals, case_counts);
}

void count_class_nested_portable(const ClassPlanes& planes, Combination pair, long long nested[NESTED_COUNTS],
                                 long long nested_cases[NESTED_COUNTS]) {
    count_class_nested(planes, pair, nested, nested_cases);
}

__attribute__((target("popcnt"))) void count_class_nested_popcnt(const ClassPlanes& planes, Combination pair,
                                                                 long long nested[NESTED_COUNTS],
                                                                 long long nested_cases[NESTED_COUNTS]) {
    count_class_nested(planes, pair, nested, nested_cases);
}

// Eight words at a time; a masked load takes the last words of each class.
// What bounds these loops is the number of vector operations, not the
// popcounts alone nor the reads (the planes of a tile's second loci are in
// the level-2 cache): a count costs its AND, its popcount and its add. So
// each cell is one three-input logic operation of the first locus's code
// mask and the second locus's two planes, and the sums are named registers,
// not arrays: GCC keeps an array of vectors in memory and stores every sum
// back on every step. (GCC 12's own intrinsics read an undefined operand on
// purpose, which -Wuninitialized reports inside them.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {

#define EPIFRONT_AVX512_POPCOUNT __attribute__((target("avx512f,avx512vpopcntdq"), always_inline)) inline

// The samples of `mask` (the first locus's code mask) whose code at the
// second locus, from its planes lo and hi, is 0 (lo alone), 1 (hi alone)
// or 2 (both): the truth tables of mask & lo & ~hi, mask & ~lo & hi and
// mask & lo & hi, indexed by mask * 4 + lo * 2 + hi.
constexpr int WITH_CODE_0 = 0x40, WITH_CODE_1 = 0x20, WITH_CODE_2 = 0x80;

EPIFRONT_AVX512_POPCOUNT __m512i add_bits(__m512i sum, __m512i bits) {
    return _mm512_add_epi64(sum, _mm512_popcnt_epi64(bits));
}

template <int TABLE>
EPIFRONT_AVX512_POPCOUNT __m512i add_with(__m512i sum, __m512i mask, __m512i lo, __m512i hi) {
    return add_bits(sum, _mm512_ternarylogic_epi64(mask, lo, hi, TABLE));
}

// Lane k: the sum of the lanes of v_k.
EPIFRONT_AVX512_POPCOUNT __m512i lane_sums(__m512i v0, __m512i v1, __m512i v2, __m512i v3, __m512i v4, __m512i v5,
                                           __m512i v6, __m512i v7) {
    // Pairs of lanes: lane 2i holds a sum of v0's, lane 2i + 1 of v1's.
    const __m512i t01 = _mm512_add_epi64(_mm512_unpacklo_epi64(v0, v1), _mm512_unpackhi_epi64(v0, v1));
    const __m512i t23 = _mm512_add_epi64(_mm512_unpacklo_epi64(v2, v3), _mm512_unpackhi_epi64(v2, v3));
    const __m512i t45 = _mm512_add_epi64(_mm512_unpacklo_epi64(v4, v5), _mm512_unpackhi_epi64(v4, v5));
    const __m512i t67 = _mm512_add_epi64(_mm512_unpacklo_epi64(v6, v7), _mm512_unpackhi_epi64(v6, v7));
    // 128-bit blocks: even blocks plus odd blocks of each pair.
    const __m512i u0 = _mm512_add_epi64(_mm512_shuffle_i64x2(t01, t23, 0x88), _mm512_shuffle_i64x2(t01, t23, 0xDD));
    const __m512i u1 = _mm512_add_epi64(_mm512_shuffle_i64x2(t45, t67, 0x88), _mm512_shuffle_i64x2(t45, t67, 0xDD));
    return _mm512_add_epi64(_mm512_shuffle_i64x2(u0, u1, 0x88), _mm512_shuffle_i64x2(u0, u1, 0xDD));
}

struct CellSums {
    __m512i c00, c01, c02, c10, c11, c12, c20, c21, c22;  // cell 3 g1 + g2
};

EPIFRONT_AVX512_POPCOUNT void add_cell_block(CellSums& s, __m512i alo, __m512i ahi, __m512i blo, __m512i bhi) {
    const __m512i a0 = _mm512_andnot_si512(ahi, alo), a1 = _mm512_andnot_si512(alo, ahi),
                  a2 = _mm512_and_si512(alo, ahi);
    s.c00 = add_with<WITH_CODE_0>(s.c00, a0, blo, bhi);
    s.c01 = add_with<WITH_CODE_1>(s.c01, a0, blo, bhi);
    s.c02 = add_with<WITH_CODE_2>(s.c02, a0, blo, bhi);
    s.c10 = add_with<WITH_CODE_0>(s.c10, a1, blo, bhi);
    s.c11 = add_with<WITH_CODE_1>(s.c11, a1, blo, bhi);
    s.c12 = add_with<WITH_CODE_2>(s.c12, a1, blo, bhi);
    s.c20 = add_with<WITH_CODE_0>(s.c20, a2, blo, bhi);
    s.c21 = add_with<WITH_CODE_1>(s.c21, a2, blo, bhi);
    s.c22 = add_with<WITH_CODE_2>(s.c22, a2, blo, bhi);
}

EPIFRONT_AVX512_POPCOUNT void add_cell_words(CellSums& s, const ClassPairPlanes& p, int begin, int end) {
    int w = begin;
    for (; w + 8 <= end; w += 8)
        add_cell_block(s, _mm512_loadu_si512(p.a0 + w), _mm512_loadu_si512(p.a1 + w), _mm512_loadu_si512(p.b0 + w),
                       _mm512_loadu_si512(p.b1 + w));
    if (w < end) {
        const __mmask8 lanes = static_cast<__mmask8>((1u << (end - w)) - 1);
        add_cell_block(s, _mm512_maskz_loadu_epi64(lanes, p.a0 + w), _mm512_maskz_loadu_epi64(lanes, p.a1 + w),
                       _mm512_maskz_loadu_epi64(lanes, p.b0 + w), _mm512_maskz_loadu_epi64(lanes, p.b1 + w));
    }
}


struct NestedSums {
    __m512i at_least_both, at_least_two, two_at_least, two_two;
};

EPIFRONT_AVX512_POPCOUNT void add_nested_block(NestedSums& s, __m512i alo, __m512i ahi, __m512i blo, __m512i bhi) {
    const __m512i a_two = _mm512_and_si512(alo, ahi);
    s.at_least_both = add_bits(s.at_least_both, _mm512_and_si512(ahi, bhi));
    s.at_least_two = add_with<WITH_CODE_2>(s.at_least_two, ahi, blo, bhi);
    s.two_at_least = add_bits(s.two_at_least, _mm512_and_si512(a_two, bhi));
    s.two_two = add_with<WITH_CODE_2>(s.two_two, a_two, blo, bhi);
}

EPIFRONT_AVX512_POPCOUNT void add_nested_words(NestedSums& s, const ClassPairPlanes& p, int begin, int end) {
    int w = begin;
    for (; w + 8 <= end; w += 8)
        add_nested_block(s, _mm512_loadu_si512(p.a0 + w), _mm512_loadu_si512(p.a1 + w),
                         _mm512_loadu_si512(p.b0 + w), _mm512_loadu_si512(p.b1 + w));
    if (w < end) {
        const __mmask8 lanes = static_cast<__mmask8>((1u << (end - w)) - 1);
        add_nested_block(s, _mm512_maskz_loadu_epi64(lanes, p.a0 + w), _mm512_maskz_loadu_epi64(lanes, p.a1 + w),
                         _mm512_maskz_loadu_epi64(lanes, p.b0 + w), _mm512_maskz_loadu_epi64(lanes, p.b1 + w));
    }
}

}  // namespace

__attribute__((target("avx512f,avx512vpopcntdq"))) void count_class_cells_avx512(const ClassPlanes& planes,
                                                                                 Combination pair,
                                                                                 long long totals[CELL_COUNT],
                                                                                 long long case_counts[CELL_COUNT]) {
    const ClassPairPlanes p = class_pair_planes(planes, pair);
    const __m512i zero = _mm512_setzero_si512();
    // Over the cases' words, kept, then on over the controls' to the totals.
    CellSums all{zero, zero, zero, zero, zero, zero, zero, zero, zero};
    add_cell_words(all, p, 0, planes.case_words);
    const CellSums cases = all;
    add_cell_words(all, p, planes.case_words, planes.words_per_plane);
    _mm512_storeu_si512(totals, lane_sums(all.c00, all.c01, all.c02, all.c10, all.c11, all.c12, all.c20, all.c21));
    _mm512_storeu_si512(case_counts, lane_sums(cases.c00, cases.c01, cases.c02, cases.c10, cases.c11, cases.c12,
                                               cases.c20, cases.c21));
    totals[8] = _mm512_reduce_add_epi64(all.c22);
    case_counts[8] = _mm512_reduce_add_epi64(cases.c22);
}

__attribute__((target("avx512f,avx512vpopcntdq"))) void count_class_nested_avx512(
    const ClassPlanes& planes, Combination pair, long long nested[NESTED_COUNTS],
    long long nested_cases[NESTED_COUNTS]) {
    static_assert(NESTED_COUNTS == 4, "the nested counts and their cases fill one vector's lanes");
    const ClassPairPlanes p = class_pair_planes(planes, pair);
    const __m512i zero = _mm512_setzero_si512();
    NestedSums all{zero, zero, zero, zero};
    add_nested_words(all, p, 0, planes.case_words);
    const NestedSums cases = all;
    add_nested_words(all, p, planes.case_words, planes.words_per_plane);
    const __m512i sums = lane_sums(all.at_least_both, all.at_least_two, all.two_at_least, all.two_two,
                                   cases.at_least_both, cases.at_least_two, cases.two_at_least, cases.two_two);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(nested), _mm512_castsi512_si256(sums));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(nested_cases), _mm512_extracti64x4_epi64(sums, 1));
}
#undef EPIFRONT_AVX512_POPCOUNT
#pragma GCC diagnostic pop

ClassCellCounter class_cell_counter_for(const CpuFeatures& cpu) {
    if (cpu.avx512f && cpu.avx512_popcount) return count_class_cells_avx512;
    if (cpu.popcnt) return count_class_cells_popcnt;
    return count_class_cells_portable;
}

ClassNestedCounter class_nested_counter_for(const CpuFeatures& cpu) {
    if (cpu.avx512f && cpu.avx512_popcount) return count_class_nested_avx512;
    if (cpu.popcnt) return count_class_nested_popcnt;
    return count_class_nested_portable;
}
