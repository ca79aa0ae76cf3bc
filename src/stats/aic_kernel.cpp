/*
 * Packs each sample of a locus pair into a five-bit byte code, tallies those codes, and sums table
 * entries picked by byte codes over all samples. Each of the three jobs has a portable and an AVX2
 * twin, a chooser that maps CPU features to a twin, and an entry point that asks the chooser once
 * and then calls through the stored pointer. The summing twins run side by side over tables and
 * lanes, never over samples: floating-point addition is not associative, so each chain must add
 * its samples in index order for the twins to agree to the last bit.
 */
#include "stats/aic_kernel.h"

#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "base/genotype_planes.h"

namespace {

// SPREAD[b] holds bit i of b in byte i, so one look-up turns 8 samples' bits
// of a plane into 8 bytes.
struct SpreadTable {
    uint64_t value[256] = {};
    constexpr SpreadTable() {
        for (int b = 0; b < 256; ++b) {
            uint64_t v = 0;
            // With b = 5, bits 0 and 2 are set, so bytes 0 and 2 become 1 and the entry is
            // 0x10001. Each byte is 0 or 1, which leaves room to shift an entry left by up to
            // seven without spilling into the next byte.
            for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>((b >> i) & 1) << (8 * i);
            value[b] = v;
        }
    }
};
// Built at compile time, so look-ups need no initialisation check at run time.
constexpr SpreadTable SPREAD;

// The additions below are written acc + term; the per-sample formula adds
// term + acc. IEEE addition is commutative in value, and within a pass every
// NaN is the processor's one default NaN (within a deviance sum, the one that
// |NaN| leaves), so the operand order cannot show.

template <int K>
void pass_sums_sse2(const uint8_t* const* codes, const double* const* tables, int n,
                    double (*sums)[AIC_LANES]) {
    // One running sum per lane, two lanes to a register; acc[k][v] holds lanes 2v and 2v + 1 of
    // table k.
    __m128d acc[K][8];
    for (int k = 0; k < K; ++k)
        for (int v = 0; v < 8; ++v) acc[k][v] = _mm_setzero_pd();
    for (int s = 0; s < n; ++s) {
        for (int k = 0; k < K; ++k) {
            // A table holds one row of AIC_LANES doubles per code, so with sixteen lanes code 19
            // starts at double 304. The code is not range-checked, and the aligned load below
            // faults unless rows start on a 16-byte boundary.
            const double* row = tables[k] + static_cast<unsigned>(codes[k][s]) * AIC_LANES;
            // Aligned loads fold into the additions; sixteen accumulators
            // take every SSE register.
            for (int v = 0; v < 8; ++v) acc[k][v] = _mm_add_pd(acc[k][v], _mm_load_pd(row + 2 * v));
        }
    }
    for (int k = 0; k < K; ++k)
        for (int v = 0; v < 8; ++v) _mm_storeu_pd(&sums[k][2 * v], acc[k][v]);
}

// The same sums with four lanes to a register, so a table needs four accumulators and K = 4 takes
// sixteen. Loads here are unaligned and put no demand on the table's address.
template <int K>
__attribute__((target("avx2"))) void pass_sums_avx2(const uint8_t* const* codes, const double* const* tables,
                                                    int n, double (*sums)[AIC_LANES]) {
    __m256d acc[K][4];
    for (int k = 0; k < K; ++k)
        for (int v = 0; v < 4; ++v) acc[k][v] = _mm256_setzero_pd();
    const uint8_t* code[K];
    const double* table[K];
    for (int k = 0; k < K; ++k) {
        code[k] = codes[k];
        table[k] = tables[k];
    }
    for (int s = 0; s < n; ++s) {
        for (int k = 0; k < K; ++k) {
            const double* row = table[k] + static_cast<unsigned>(code[k][s]) * AIC_LANES;
            for (int v = 0; v < 4; ++v) acc[k][v] = _mm256_add_pd(acc[k][v], _mm256_loadu_pd(row + 4 * v));
        }
    }
    for (int k = 0; k < K; ++k)
        for (int v = 0; v < 4; ++v) _mm256_storeu_pd(&sums[k][4 * v], acc[k][v]);
}

// Here a table has a single double per code, and each table yields one sum. An addition must wait
// for the previous one in its chain, so interleaving K independent chains fills that wait with
// useful work.
template <int K>
void code_sums(const uint8_t* const* codes, const double* const* tables, int n, double* out) {
    double acc[K];
    const uint8_t* code[K];
    const double* table[K];
    for (int k = 0; k < K; ++k) {
        acc[k] = 0.0;
        code[k] = codes[k];
        table[k] = tables[k];
    }
    for (int s = 0; s < n; ++s)
        for (int k = 0; k < K; ++k) acc[k] = table[k][code[k][s]] + acc[k];
    for (int k = 0; k < K; ++k) out[k] = acc[k];
}

// Four deviance chains in the lanes of one register.
__attribute__((target("avx2"))) void code_sums_avx2_4(const uint8_t* const* codes, const double* const* tables,
                                                      int n, double* out) {
    const uint8_t *c0 = codes[0], *c1 = codes[1], *c2 = codes[2], *c3 = codes[3];
    const double *t0 = tables[0], *t1 = tables[1], *t2 = tables[2], *t3 = tables[3];
    __m256d acc = _mm256_setzero_pd();
    for (int s = 0; s < n; ++s) {
        // Lane k belongs to chain k: the low half carries chains 0 and 1, the high half 2 and 3,
        // so the final store leaves out[] in the callers' order.
        const __m128d lo = _mm_loadh_pd(_mm_load_sd(t0 + c0[s]), t1 + c1[s]);
        const __m128d hi = _mm_loadh_pd(_mm_load_sd(t2 + c2[s]), t3 + c3[s]);
        acc = _mm256_add_pd(acc, _mm256_set_m128d(hi, lo));
    }
    _mm256_storeu_pd(out, acc);
}

// Adds the counts of one word to counts[]: a joint code is a value at each
// locus and a class. Padding past the last sample reads as v = 0 at both
// loci, so `valid` masks it off. Inlined into the AVX2 builder, the popcount
// becomes the processor's instruction.
inline void count_word(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1, uint64_t y, uint64_t valid,
                       uint32_t* counts) {
    const auto popcount = [](uint64_t m) { return static_cast<uint32_t>(__builtin_popcountll(m)); };
    uint64_t at_a[4], at_b[4];
    value_masks(a0, a1, at_a);
    value_masks(b0, b1, at_b);
    for (int va = 0; va < 4; ++va) {
        // Masking the first locus is enough, since both popcounts below include this mask.
        const uint64_t a = at_a[va] & valid;
        const uint64_t a_case = a & y;
        for (int vb = 0; vb < 4; ++vb) {
            const uint32_t all = popcount(a & at_b[vb]);
            const uint32_t cases = popcount(a_case & at_b[vb]);
            // The cases are a subset of all, so the subtraction cannot wrap. For va = 2 and vb = 1
            // the two classes land in counts[18] and counts[19]. Counts are added to, so the
            // caller must start from zeros.
            counts[(va * 4 + vb) * 2] += all - cases;
            counts[(va * 4 + vb) * 2 + 1] += cases;
        }
    }
}

// Bit `cell` is set when either class has a sample there: counts[18] = 0 with counts[19] = 3 sets
// bit 9.
uint32_t cells_of(const uint32_t* counts) {
    uint32_t cells = 0;
    for (int cell = 0; cell < AIC_CELLS; ++cell)
        if (counts[cell * 2] + counts[cell * 2 + 1] > 0) cells |= uint32_t{1} << cell;
    return cells;
}

// 32 bits to 32 bytes: byte i is 0xFF when bit i is set.
__attribute__((target("avx2"))) inline __m256i spread_bits(uint32_t bits) {
    // The byte shuffle works within each 128-bit half, so the 32 bits are first repeated across
    // the register; otherwise the upper half could not reach bytes 2 and 3.
    const __m256i pick = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    // Each byte of the result tests one bit of its picked byte. Byte 10 picks source byte 1 and
    // tests 0x04, which is bit 10 of the input.
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), pick);
    // The AND leaves a bit whose position varies from byte to byte; comparing with the mask turns
    // it into a full 0xFF or 0.
    return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

}  // namespace

// Writes 64 codes per plane word, so `codes` needs room for words_per_locus * 64 bytes even when
// the last word is partly padding. Padding gets code bytes but is left out of the counts. `counts`
// is overwritten, and the result is the mask of occupied cells.
uint32_t aic_build_joint_codes_portable(const GenotypeData& data, Combination pair, uint8_t* codes,
                                        uint32_t* counts) {
    const PairPlanes p = pair_planes(data, pair);
    // Kept local: the byte stores to `codes` could alias `counts`.
    uint32_t local[AIC_JOINT_CODES] = {};
    for (int w = 0; w < data.words_per_locus; ++w) {
        const uint64_t a0 = p.a0[w], a1 = p.a1[w], b0 = p.b0[w], b1 = p.b1[w], y = p.cases[w];
        for (int j = 0; j < 8; ++j) {
            const int shift = 8 * j;
            // Eight codes are assembled at once, one per byte. A sample with a1, b0 and y set and
            // the other bits clear gets 16 + 2 + 1 = 19.
            const uint64_t bytes =
                (SPREAD.value[(a1 >> shift) & 255] << 4) | (SPREAD.value[(a0 >> shift) & 255] << 3) |
                (SPREAD.value[(b1 >> shift) & 255] << 2) | (SPREAD.value[(b0 >> shift) & 255] << 1) |
                SPREAD.value[(y >> shift) & 255];
            // Relies on little-endian order: byte i of the word is sample 64w + 8j + i.
            std::memcpy(codes + static_cast<size_t>(w) * 64 + 8 * j, &bytes, 8);
        }
        count_word(a0, a1, b0, b1, y, sample_bits(data.sample_count, w), local);
    }
    std::memcpy(counts, local, sizeof local);
    return cells_of(counts);
}

// Gives the same codes, counts and mask as the portable twin, but may run only on a processor with
// AVX2 and POPCNT.
__attribute__((target("avx2,popcnt"))) uint32_t aic_build_joint_codes_avx2(const GenotypeData& data,
                                                                          Combination pair, uint8_t* codes,
                                                                          uint32_t* counts) {
    const PairPlanes p = pair_planes(data, pair);
    const __m256i w16 = _mm256_set1_epi8(16), w8 = _mm256_set1_epi8(8), w4 = _mm256_set1_epi8(4),
                  w2 = _mm256_set1_epi8(2), w1 = _mm256_set1_epi8(1);
    for (int w = 0; w < data.words_per_locus; ++w) {
        for (int half = 0; half < 2; ++half) {
            // Serves both as the bit offset into the plane word and as the byte offset into its 64
            // codes, because one bit becomes one byte.
            const int shift = 32 * half;
            const __m256i a1 = spread_bits(static_cast<uint32_t>(p.a1[w] >> shift));
            const __m256i a0 = spread_bits(static_cast<uint32_t>(p.a0[w] >> shift));
            const __m256i b1 = spread_bits(static_cast<uint32_t>(p.b1[w] >> shift));
            const __m256i b0 = spread_bits(static_cast<uint32_t>(p.b0[w] >> shift));
            const __m256i y = spread_bits(static_cast<uint32_t>(p.cases[w] >> shift));
            const __m256i bytes = _mm256_or_si256(
                _mm256_or_si256(_mm256_and_si256(a1, w16), _mm256_and_si256(a0, w8)),
                _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(b1, w4), _mm256_and_si256(b0, w2)),
                                _mm256_and_si256(y, w1)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes + static_cast<size_t>(w) * 64 + shift), bytes);
        }
    }
    // A loop of its own: with the vector work beside them the 32 counters
    // no longer fit in registers.
    uint32_t local[AIC_JOINT_CODES] = {};
    for (int w = 0; w < data.words_per_locus; ++w)
        count_word(p.a0[w], p.a1[w], p.b0[w], p.b1[w], p.cases[w], sample_bits(data.sample_count, w), local);
    std::memcpy(counts, local, sizeof local);
    return cells_of(counts);
}

AicJointCodeBuilder aic_build_joint_codes_for(const CpuFeatures& cpu) {
    return aic_avx2_usable(cpu) ? aic_build_joint_codes_avx2 : aic_build_joint_codes_portable;
}

uint32_t aic_build_joint_codes(const GenotypeData& data, Combination pair, uint8_t* codes, uint32_t* counts) {
    // Initialised once, on the first call, and thread-safe under the language's rules for local
    // statics; later calls pay only for the indirect call.
    static const AicJointCodeBuilder chosen = aic_build_joint_codes_for(cpu_features());
    return chosen(data, pair, codes, counts);
}

void aic_pass_sums_portable(int slot_count, const uint8_t* const* codes, const double* const* tables,
                            int sample_count, double (*sums)[AIC_LANES]) {
    // Two pairs at a time: eight 2-wide accumulators each fill the sixteen
    // SSE registers.
    for (int k = 0; k < slot_count; k += 2) {
        // Five slots run as 2, 2 and 1; the single-slot form keeps an odd count from reading past
        // the arrays.
        if (slot_count - k >= 2)
            pass_sums_sse2<2>(codes + k, tables + k, sample_count, sums + k);
        else
            pass_sums_sse2<1>(codes + k, tables + k, sample_count, sums + k);
    }
}

void aic_pass_sums_avx2(int slot_count, const uint8_t* const* codes, const double* const* tables,
                        int sample_count, double (*sums)[AIC_LANES]) {
    switch (slot_count) {
        case 1: pass_sums_avx2<1>(codes, tables, sample_count, sums); break;
        case 2: pass_sums_avx2<2>(codes, tables, sample_count, sums); break;
        case 3: pass_sums_avx2<3>(codes, tables, sample_count, sums); break;
        case 4: pass_sums_avx2<4>(codes, tables, sample_count, sums); break;
        default:
            // Reached with more than four slots, or with none, when the loop does nothing. Each
            // group has one to four slots and so hits a fixed case above: six slots become 4 and
            // 2, and the recursion goes one level deep.
            for (int k = 0; k < slot_count; k += 4) {
                const int m = slot_count - k < 4 ? slot_count - k : 4;
                aic_pass_sums_avx2(m, codes + k, tables + k, sample_count, sums + k);
            }
    }
}

AicPassSums aic_pass_sums_for(const CpuFeatures& cpu) {
    return aic_avx2_usable(cpu) ? aic_pass_sums_avx2 : aic_pass_sums_portable;
}

void aic_pass_sums(int slot_count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                   double (*sums)[AIC_LANES]) {
    static const AicPassSums chosen = aic_pass_sums_for(cpu_features());
    chosen(slot_count, codes, tables, sample_count, sums);
}

void aic_code_sums_portable(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                            double* out) {
    for (int k = 0; k < count; k += 4) {
        // The default takes every full group of four: with count = 6 the first round sees 6 and
        // runs four chains, the second sees 2.
        switch (count - k) {
            case 1: code_sums<1>(codes + k, tables + k, sample_count, out + k); break;
            case 2: code_sums<2>(codes + k, tables + k, sample_count, out + k); break;
            case 3: code_sums<3>(codes + k, tables + k, sample_count, out + k); break;
            default: code_sums<4>(codes + k, tables + k, sample_count, out + k); break;
        }
    }
}

void aic_code_sums_avx2(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                        double* out) {
    for (int k = 0; k < count; k += 4) {
        // Short groups repeat their first chain in the unused lanes.
        const uint8_t* group_codes[4];
        const double* group_tables[4];
        for (int j = 0; j < 4; ++j) {
            // With count = 5 the second group reads chain 4 in all four lanes, which avoids
            // touching codes[5] and beyond.
            const int source = k + j < count ? k + j : k;
            group_codes[j] = codes[source];
            group_tables[j] = tables[source];
        }
        double sums[4];
        code_sums_avx2_4(group_codes, group_tables, sample_count, sums);
        // Drops the repeated lanes, so nothing is written past out[count - 1].
        for (int j = 0; j < 4 && k + j < count; ++j) out[k + j] = sums[j];
    }
}

AicCodeSums aic_code_sums_for(const CpuFeatures& cpu) {
    return aic_avx2_usable(cpu) ? aic_code_sums_avx2 : aic_code_sums_portable;
}

void aic_code_sums(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                   double* out) {
    static const AicCodeSums chosen = aic_code_sums_for(cpu_features());
    chosen(count, codes, tables, sample_count, out);
}
