#include "data/vcf_genotypes.h"

#include <cstddef>
#include <cstring>

#include "base/genotype_planes.h"
#include "data/genotype_data.h"

namespace {

constexpr int32_t VECTOR_END = INT32_MIN + 1;  // bcf_int32_vector_end

// One call's code (0..3), or -1 with `verdict` set. `k` = allele + 1 per
// value (0 missing, negative past the end of a shorter call).
inline int call_code(const int32_t* call, int ploidy, int max_allele, bool haploid_allowed, bool& haploid,
                     SiteVerdict& verdict) {
    const int a = call[0] >> 1;
    if (ploidy == 1 || call[1] == VECTOR_END) {
        if (a == 0) return MISSING_GENOTYPE;  // '.', ploidy unknown
        if (!haploid_allowed) {
            verdict.calls = SiteCalls::non_diploid;
            return -1;
        }
        if (a - 1 > max_allele) {
            verdict.calls = SiteCalls::unknown_allele;
            verdict.allele = a - 1;
            return -1;
        }
        haploid = true;
        return 2 * (a - 1);
    }
    if (ploidy > 2 && call[2] != VECTOR_END) {
        verdict.calls = SiteCalls::non_diploid;
        return -1;
    }
    const int b = call[1] >> 1;
    for (int k : {a, b}) {
        if (k - 1 > max_allele) {
            verdict.calls = SiteCalls::unknown_allele;
            verdict.allele = k - 1;
            return -1;
        }
    }
    if (a == 0 || b == 0) return MISSING_GENOTYPE;
    return (a - 1) + (b - 1);
}

}  // namespace

SiteVerdict encode_site_genotypes(const int32_t* gt, int ploidy, const int* samples, int count, int max_allele,
                                  uint64_t* plane0, uint64_t* plane1, uint64_t* haploid) {
    SiteVerdict verdict;
    const int words = (count + 63) / 64;
    for (int w = 0; w < words; ++w) {
        uint64_t bits0 = 0, bits1 = 0;
        const int end = count - w * 64 < 64 ? count - w * 64 : 64;
        for (int i = 0; i < end; ++i) {
            const int32_t* call = gt + static_cast<ptrdiff_t>(samples[w * 64 + i]) * ploidy;
            int code;
            // The common case first: two alleles, each REF or ALT.
            const unsigned a = static_cast<unsigned>((call[0] >> 1) - 1);
            if (ploidy == 2 && a <= static_cast<unsigned>(max_allele) &&
                static_cast<unsigned>((call[1] >> 1) - 1) <= static_cast<unsigned>(max_allele)) {
                code = static_cast<int>(a) + (call[1] >> 1) - 1;
            } else {
                bool single = false;
                code = call_code(call, ploidy, max_allele, haploid != nullptr, single, verdict);
                if (code < 0) {
                    verdict.sample = samples[w * 64 + i];
                    return verdict;
                }
                if (single) haploid[w] |= uint64_t{1} << i;
            }
            add_stored_value(static_cast<uint64_t>(encode_genotype(code)), i, bits0, bits1);
        }
        plane0[w] = bits0;
        plane1[w] = bits1;
    }
    return verdict;
}

namespace {

// A field "\tA/B" or "\tA|B" as a little-endian word: its tab and separator
// bytes, and per allele character 1 + allele, 0 for '.', -1 otherwise.
constexpr uint32_t FRAME_MASK = 0x00FF00FFu;
constexpr uint32_t FRAME_UNPHASED = '\t' | (uint32_t{'/'} << 16);
constexpr uint32_t FRAME_PHASED = '\t' | (uint32_t{'|'} << 16);

inline int allele_of(unsigned char c, int max_allele) {
    if (c == '.') return 0;
    const int k = c - '0';
    return k >= 0 && k <= max_allele ? k + 1 : -1;
}

// The stored 2-bit value of a field, or -1 when it is not a simple call.
inline int simple_call_value(const char* field, int max_allele) {
    uint32_t word;
    std::memcpy(&word, field, 4);
    const uint32_t frame = word & FRAME_MASK;
    if (frame != FRAME_UNPHASED && frame != FRAME_PHASED) return -1;
    const int a = allele_of(static_cast<unsigned char>(word >> 8), max_allele);
    const int b = allele_of(static_cast<unsigned char>(word >> 24), max_allele);
    if (a < 0 || b < 0) return -1;
    return a == 0 || b == 0 ? encode_genotype(MISSING_GENOTYPE) : encode_genotype((a - 1) + (b - 1));
}

}  // namespace

bool encode_simple_gt_columns(const char* text, const char* end, int file_samples, const int* samples, int count,
                              int max_allele, uint64_t* plane0, uint64_t* plane1) {
    if (end - text != static_cast<ptrdiff_t>(file_samples) * 4) return false;
    // Every field is checked, kept or not: a field that htslib would refuse
    // must reach htslib. When every sample is kept (the samples are then 0,
    // 1, ... in order), checking and storing are one pass.
    const bool all_kept = count == file_samples;
    if (!all_kept)
        for (int i = 0; i < file_samples; ++i)
            if (simple_call_value(text + static_cast<ptrdiff_t>(i) * 4, max_allele) < 0) return false;
    const int words = (count + 63) / 64;
    for (int w = 0; w < words; ++w) {
        uint64_t bits0 = 0, bits1 = 0;
        const int stop = count - w * 64 < 64 ? count - w * 64 : 64;
        for (int j = 0; j < stop; ++j) {
            const int sample = all_kept ? w * 64 + j : samples[w * 64 + j];
            const int v = simple_call_value(text + static_cast<ptrdiff_t>(sample) * 4, max_allele);
            if (v < 0) return false;
            add_stored_value(static_cast<uint64_t>(v), j, bits0, bits1);
        }
        plane0[w] = bits0;
        plane1[w] = bits1;
    }
    return true;
}
