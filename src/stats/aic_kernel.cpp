#include "stats/aic_kernel.h"

#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

namespace {

// SPREAD[b] holds bit i of b in byte i, so one look-up turns 8 samples' bits
// of a plane into 8 bytes.
struct SpreadTable {
    uint64_t value[256] = {};
    constexpr SpreadTable() {
        for (int b = 0; b < 256; ++b) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>((b >> i) & 1) << (8 * i);
            value[b] = v;
        }
    }
};
constexpr SpreadTable SPREAD;

// The additions below are written acc + term; the per-sample formula adds
// term + acc. IEEE addition is commutative in value, and within a pass every
// NaN is the processor's one default NaN, so the operand order cannot show.

template <int K>
void pass_sums_sse2(const uint8_t* const* codes, const double* const* tables, int n,
                    double (*sums)[AIC_LANES]) {
    __m128d acc[K][8];
    for (int k = 0; k < K; ++k)
        for (int v = 0; v < 8; ++v) acc[k][v] = _mm_setzero_pd();
    for (int s = 0; s < n; ++s) {
        for (int k = 0; k < K; ++k) {
            const double* row = tables[k] + static_cast<unsigned>(codes[k][s]) * AIC_LANES;
            for (int v = 0; v < 8; ++v) acc[k][v] = _mm_add_pd(acc[k][v], _mm_loadu_pd(row + 2 * v));
        }
    }
    for (int k = 0; k < K; ++k)
        for (int v = 0; v < 8; ++v) _mm_storeu_pd(&sums[k][2 * v], acc[k][v]);
}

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

using PassKernel = void (*)(int, const uint8_t* const*, const double* const*, int, double (*)[AIC_LANES]);

PassKernel choose_pass_kernel() {
    return aic_pass_sums_avx2_available() ? aic_pass_sums_avx2 : aic_pass_sums_portable;
}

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

}  // namespace

uint32_t aic_build_joint_codes(const GenotypeData& data, Combination pair, uint8_t* codes) {
    const int words = data.words_per_locus;
    const uint64_t* a0 = locus_plane(data, pair.locus[0], 0);
    const uint64_t* a1 = locus_plane(data, pair.locus[0], 1);
    const uint64_t* b0 = locus_plane(data, pair.locus[1], 0);
    const uint64_t* b1 = locus_plane(data, pair.locus[1], 1);
    const uint64_t* y = data.class_plane.data();
    uint32_t cells = 0;
    for (int w = 0; w < words; ++w) {
        const uint64_t wa0 = a0[w], wa1 = a1[w], wb0 = b0[w], wb1 = b1[w], wy = y[w];
        for (int j = 0; j < 8; ++j) {
            const int shift = 8 * j;
            const uint64_t bytes = (SPREAD.value[(wa1 >> shift) & 255] << 4) |
                                   (SPREAD.value[(wa0 >> shift) & 255] << 3) |
                                   (SPREAD.value[(wb1 >> shift) & 255] << 2) |
                                   (SPREAD.value[(wb0 >> shift) & 255] << 1) | SPREAD.value[(wy >> shift) & 255];
            std::memcpy(codes + static_cast<size_t>(w) * 64 + 8 * j, &bytes, 8);
        }
        // Which cells occur: the padding past the last sample reads as v = 0
        // at both loci, so it is masked off.
        const int valid_bits = data.sample_count - 64 * w;
        const uint64_t valid = valid_bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << valid_bits) - 1;
        const uint64_t at_a[4] = {~wa0 & ~wa1 & valid, wa0 & ~wa1 & valid, ~wa0 & wa1 & valid, wa0 & wa1 & valid};
        const uint64_t at_b[4] = {~wb0 & ~wb1, wb0 & ~wb1, ~wb0 & wb1, wb0 & wb1};
        for (int va = 0; va < 4; ++va)
            for (int vb = 0; vb < 4; ++vb)
                if (at_a[va] & at_b[vb]) cells |= uint32_t{1} << (va * 4 + vb);
    }
    return cells;
}

void aic_pass_sums_portable(int slot_count, const uint8_t* const* codes, const double* const* tables,
                            int sample_count, double (*sums)[AIC_LANES]) {
    // Two pairs at a time: eight 2-wide accumulators each fill the sixteen
    // SSE registers.
    for (int k = 0; k < slot_count; k += 2) {
        if (slot_count - k >= 2)
            pass_sums_sse2<2>(codes + k, tables + k, sample_count, sums + k);
        else
            pass_sums_sse2<1>(codes + k, tables + k, sample_count, sums + k);
    }
}

bool aic_pass_sums_avx2_available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

void aic_pass_sums_avx2(int slot_count, const uint8_t* const* codes, const double* const* tables,
                        int sample_count, double (*sums)[AIC_LANES]) {
    switch (slot_count) {
        case 1: pass_sums_avx2<1>(codes, tables, sample_count, sums); break;
        case 2: pass_sums_avx2<2>(codes, tables, sample_count, sums); break;
        case 3: pass_sums_avx2<3>(codes, tables, sample_count, sums); break;
        case 4: pass_sums_avx2<4>(codes, tables, sample_count, sums); break;
        default:
            for (int k = 0; k < slot_count; k += 4) {
                const int m = slot_count - k < 4 ? slot_count - k : 4;
                aic_pass_sums_avx2(m, codes + k, tables + k, sample_count, sums + k);
            }
    }
}

void aic_pass_sums(int slot_count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                   double (*sums)[AIC_LANES]) {
    static const PassKernel kernel = choose_pass_kernel();
    kernel(slot_count, codes, tables, sample_count, sums);
}

void aic_code_sums(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                   double* out) {
    for (int k = 0; k < count; k += 4) {
        switch (count - k) {
            case 1: code_sums<1>(codes + k, tables + k, sample_count, out + k); break;
            case 2: code_sums<2>(codes + k, tables + k, sample_count, out + k); break;
            case 3: code_sums<3>(codes + k, tables + k, sample_count, out + k); break;
            default: code_sums<4>(codes + k, tables + k, sample_count, out + k); break;
        }
    }
}
