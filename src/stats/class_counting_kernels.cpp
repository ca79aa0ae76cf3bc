#include "stats/class_counting_kernels.h"

#include <immintrin.h>

#include "base/genotype_planes.h"

namespace {

// What the loops read of a pair: the first locus's code masks and its plane
// 1 (code >= 1), the second locus's two planes.
struct ClassPairPlanes {
    const uint64_t *a_code0, *a_code1, *a_code2, *a_hi, *b_lo, *b_hi;
};

ClassPairPlanes class_pair_planes(const ClassPlanes& planes, const FirstLocusCodes& first, int second) {
    return ClassPairPlanes{first_locus_mask(first, 0),
                           first_locus_mask(first, 1),
                           first_locus_mask(first, 2),
                           class_locus_plane(planes, first.locus, 1),
                           class_locus_plane(planes, second, 0),
                           class_locus_plane(planes, second, 1)};
}

// The loops, inlined twice: into a function built for the processor's
// popcount instruction and into one without it. Each adds the words
// [begin, end) to `sums`, counted in locals that stay in registers.
inline __attribute__((always_inline)) void add_cells(const ClassPairPlanes& p, int begin, int end,
                                                     long long sums[CELL_COUNT]) {
    long long local[CELL_COUNT] = {};
    for (int w = begin; w < end; ++w) {
        const uint64_t a[3] = {p.a_code0[w], p.a_code1[w], p.a_code2[w]};
        uint64_t b[3];
        code_masks(p.b_lo[w], p.b_hi[w], b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) local[i * 3 + j] += __builtin_popcountll(a[i] & b[j]);
    }
    for (int c = 0; c < CELL_COUNT; ++c) sums[c] += local[c];
}

inline __attribute__((always_inline)) void count_class_cells(const ClassPlanes& planes, const FirstLocusCodes& first,
                                                             int second, long long totals[CELL_COUNT],
                                                             long long case_counts[CELL_COUNT]) {
    const ClassPairPlanes p = class_pair_planes(planes, first, second);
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
        const uint64_t a[2] = {p.a_hi[w], p.a_code2[w]}, b[2] = {p.b_hi[w], p.b_lo[w] & p.b_hi[w]};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) local[i * 2 + j] += __builtin_popcountll(a[i] & b[j]);
    }
    for (int k = 0; k < NESTED_COUNTS; ++k) sums[k] += local[k];
}

inline __attribute__((always_inline)) void count_class_nested(const ClassPlanes& planes,
                                                              const FirstLocusCodes& first, int second,
                                                              long long nested[NESTED_COUNTS],
                                                              long long nested_cases[NESTED_COUNTS]) {
    const ClassPairPlanes p = class_pair_planes(planes, first, second);
    long long in_cases[NESTED_COUNTS] = {}, in_controls[NESTED_COUNTS] = {};
    add_nested(p, 0, planes.case_words, in_cases);
    add_nested(p, planes.case_words, planes.words_per_plane, in_controls);
    for (int k = 0; k < NESTED_COUNTS; ++k) {
        nested[k] = in_cases[k] + in_controls[k];
        nested_cases[k] = in_cases[k];
    }
}

}  // namespace

void count_class_cells_portable(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                                long long totals[CELL_COUNT], long long case_counts[CELL_COUNT]) {
    count_class_cells(planes, first, second, totals, case_counts);
}

__attribute__((target("popcnt"))) void count_class_cells_popcnt(const ClassPlanes& planes,
                                                                const FirstLocusCodes& first, int second,
                                                                long long totals[CELL_COUNT],
                                                                long long case_counts[CELL_COUNT]) {
    count_class_cells(planes, first, second, totals, case_counts);
}

void count_class_nested_portable(const ClassPlanes& planes, const FirstLocusCodes& first, int second,
                                 long long nested[NESTED_COUNTS], long long nested_cases[NESTED_COUNTS]) {
    count_class_nested(planes, first, second, nested, nested_cases);
}

__attribute__((target("popcnt"))) void count_class_nested_popcnt(const ClassPlanes& planes,
                                                                 const FirstLocusCodes& first, int second,
                                                                 long long nested[NESTED_COUNTS],
                                                                 long long nested_cases[NESTED_COUNTS]) {
    count_class_nested(planes, first, second, nested, nested_cases);
}

// Eight words (CLASS_PART_STEP) at a time. What bounds these loops is the
// core's issue of vector work, not the popcounts alone: a count costs its
// AND, its popcount and its add, and this core (Zen 5) loads one 512-bit
// vector a cycle and runs three to four vector operations. A step of the
// cells loads 5 vectors (the first locus's three code masks, the second
// locus's two planes) and runs 30 operations; one of the nested counts
// loads 4 and runs 12, with two register copies for the three-input logic
// operations, whose result overwrites an input. The reads themselves are
// no bound: a tile's second loci are in the level-2 cache, the first locus
// in the first level. The sums are named registers, not arrays: GCC keeps
// an array of vectors in memory and stores every sum back on every step.
// (GCC 12's own intrinsics read an undefined operand on purpose, which
// -Wuninitialized reports inside them.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {

#define EPIFRONT_AVX512_POPCOUNT __attribute__((target("avx512f,avx512vpopcntdq"), always_inline)) inline

// The samples of `mask` (a first-locus mask) whose code at the second
// locus, from its planes lo and hi, is 2 (both planes): the truth table of
// mask & lo & hi, indexed by mask * 4 + lo * 2 + hi.
constexpr int WITH_CODE_2 = 0x80;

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

// Words w..w+7 of a plane (the parts of class_planes.h are whole steps),
// held in a register: left to itself GCC folds the load into each
// operation that reads the words, 14 loads a step of the cells instead of
// 5, and this core loads about one 512-bit vector a cycle (the cells took
// 78 ns a pair at 10,000 samples so, 42 with the words held).
EPIFRONT_AVX512_POPCOUNT __m512i words_at(const uint64_t* plane, int w) {
    __m512i words = _mm512_loadu_si512(plane + w);
    asm("" : "+v"(words));
    return words;
}

struct CellSums {
    __m512i c00, c01, c02, c10, c11, c12, c20, c21, c22;  // cell 3 g1 + g2
};

EPIFRONT_AVX512_POPCOUNT void add_cell_block(CellSums& s, __m512i a0, __m512i a1, __m512i a2, __m512i blo,
                                             __m512i bhi) {
    const __m512i b0 = _mm512_andnot_si512(bhi, blo), b1 = _mm512_andnot_si512(blo, bhi),
                  b2 = _mm512_and_si512(blo, bhi);
    s.c00 = add_bits(s.c00, _mm512_and_si512(a0, b0));
    s.c01 = add_bits(s.c01, _mm512_and_si512(a0, b1));
    s.c02 = add_bits(s.c02, _mm512_and_si512(a0, b2));
    s.c10 = add_bits(s.c10, _mm512_and_si512(a1, b0));
    s.c11 = add_bits(s.c11, _mm512_and_si512(a1, b1));
    s.c12 = add_bits(s.c12, _mm512_and_si512(a1, b2));
    s.c20 = add_bits(s.c20, _mm512_and_si512(a2, b0));
    s.c21 = add_bits(s.c21, _mm512_and_si512(a2, b1));
    s.c22 = add_bits(s.c22, _mm512_and_si512(a2, b2));
}

EPIFRONT_AVX512_POPCOUNT CellSums cell_words(const ClassPairPlanes& p, int begin, int end) {
    const __m512i zero = _mm512_setzero_si512();
    CellSums s{zero, zero, zero, zero, zero, zero, zero, zero, zero};
    for (int w = begin; w < end; w += CLASS_PART_STEP)
        add_cell_block(s, words_at(p.a_code0, w), words_at(p.a_code1, w), words_at(p.a_code2, w),
                       words_at(p.b_lo, w), words_at(p.b_hi, w));
    return s;
}

struct NestedSums {
    __m512i at_least_both, at_least_two, two_at_least, two_two;
};

EPIFRONT_AVX512_POPCOUNT void add_nested_block(NestedSums& s, __m512i ahi, __m512i a_two, __m512i blo,
                                               __m512i bhi) {
    s.at_least_both = add_bits(s.at_least_both, _mm512_and_si512(ahi, bhi));
    s.at_least_two = add_with<WITH_CODE_2>(s.at_least_two, ahi, blo, bhi);
    s.two_at_least = add_bits(s.two_at_least, _mm512_and_si512(a_two, bhi));
    s.two_two = add_with<WITH_CODE_2>(s.two_two, a_two, blo, bhi);
}

EPIFRONT_AVX512_POPCOUNT NestedSums nested_words(const ClassPairPlanes& p, int begin, int end) {
    const __m512i zero = _mm512_setzero_si512();
    NestedSums s{zero, zero, zero, zero};
    for (int w = begin; w < end; w += CLASS_PART_STEP)
        add_nested_block(s, words_at(p.a_hi, w), words_at(p.a_code2, w), words_at(p.b_lo, w), words_at(p.b_hi, w));
    return s;
}

}  // namespace

__attribute__((target("avx512f,avx512vpopcntdq"))) void count_class_cells_avx512(const ClassPlanes& planes,
                                                                                 const FirstLocusCodes& first,
                                                                                 int second,
                                                                                 long long totals[CELL_COUNT],
                                                                                 long long case_counts[CELL_COUNT]) {
    const ClassPairPlanes p = class_pair_planes(planes, first, second);
    // Each class in sums of its own: carried on from the cases' sums, GCC
    // copied every sum on every step.
    const CellSums cases = cell_words(p, 0, planes.case_words);
    const CellSums controls = cell_words(p, planes.case_words, planes.words_per_plane);
    const __m512i cases_by_cell = lane_sums(cases.c00, cases.c01, cases.c02, cases.c10, cases.c11, cases.c12,
                                            cases.c20, cases.c21);
    const __m512i controls_by_cell = lane_sums(controls.c00, controls.c01, controls.c02, controls.c10, controls.c11,
                                               controls.c12, controls.c20, controls.c21);
    _mm512_storeu_si512(totals, _mm512_add_epi64(cases_by_cell, controls_by_cell));
    _mm512_storeu_si512(case_counts, cases_by_cell);
    case_counts[8] = _mm512_reduce_add_epi64(cases.c22);
    totals[8] = case_counts[8] + _mm512_reduce_add_epi64(controls.c22);
}

__attribute__((target("avx512f,avx512vpopcntdq"))) void count_class_nested_avx512(
    const ClassPlanes& planes, const FirstLocusCodes& first, int second, long long nested[NESTED_COUNTS],
    long long nested_cases[NESTED_COUNTS]) {
    static_assert(NESTED_COUNTS == 4, "the nested counts and their cases fill one vector's lanes");
    const ClassPairPlanes p = class_pair_planes(planes, first, second);
    const NestedSums cases = nested_words(p, 0, planes.case_words);
    const NestedSums controls = nested_words(p, planes.case_words, planes.words_per_plane);
    // Lanes 0-3 the cases' counts, 4-7 the controls'.
    const __m512i sums = lane_sums(cases.at_least_both, cases.at_least_two, cases.two_at_least, cases.two_two,
                                   controls.at_least_both, controls.at_least_two, controls.two_at_least,
                                   controls.two_two);
    const __m256i in_cases = _mm512_castsi512_si256(sums);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(nested_cases), in_cases);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(nested),
                        _mm256_add_epi64(in_cases, _mm512_extracti64x4_epi64(sums, 1)));
}
#undef EPIFRONT_AVX512_POPCOUNT
#pragma GCC diagnostic pop

ClassCellCounter class_cell_counter_for(const CpuFeatures& cpu) {
    return fastest_popcount_twin(cpu, count_class_cells_avx512, count_class_cells_popcnt, count_class_cells_portable);
}

ClassNestedCounter class_nested_counter_for(const CpuFeatures& cpu) {
    return fastest_popcount_twin(cpu, count_class_nested_avx512, count_class_nested_popcnt, count_class_nested_portable);
}
