#pragma once
// The 2-bit encoding of genotypes in bit planes, which every loader writes
// and every counting kernel reads.
//
// Each sample's genotype code (0, 1, 2 copies, or MISSING_GENOTYPE) is kept
// as the 2-bit value v = (code + 1) & 3, so that code 0 -> 1, 1 -> 2, 2 -> 3
// and the missing code (3) -> 0. Plane 0 holds bit 0 of v and plane 1 bit 1,
// one bit per sample, sample s at bit s % 64 of word s / 64. With this
// encoding a missing call and the padding bits past the last sample both
// read as v = 0 and drop out of every per-code mask without a branch.

#include <cstdint>

inline constexpr int MISSING_GENOTYPE = 3;

inline constexpr int encode_genotype(int code) { return (code + 1) & 3; }
inline constexpr int decode_genotype(int v) { return (v + 3) & 3; }

// Four codes 0..3, one in the low bits of each 16-bit lane, encoded at once.
inline constexpr uint64_t encode_genotype_lanes16(uint64_t codes) {
    return (codes + 0x0001000100010001ull) & 0x0003000300030003ull;
}

// Puts value v (0..3) of the sample at bit `position` into the two plane
// words, whose bit there must still be clear.
inline void add_stored_value(uint64_t v, int position, uint64_t& plane0, uint64_t& plane1) {
    plane0 |= (v & 1) << position;
    plane1 |= (v >> 1) << position;
}

// The value of the sample at bit `position` of the two plane words.
inline int stored_value_at(uint64_t plane0, uint64_t plane1, int position) {
    return static_cast<int>((plane0 >> position) & 1) | static_cast<int>(((plane1 >> position) & 1) << 1);
}

// Masks of the samples holding each value v = 0..3, from one word of each
// plane. masks[0] includes the padding past the last sample.
inline void value_masks(uint64_t plane0, uint64_t plane1, uint64_t masks[4]) {
    masks[0] = ~plane0 & ~plane1;
    masks[1] = plane0 & ~plane1;
    masks[2] = ~plane0 & plane1;
    masks[3] = plane0 & plane1;
}

// Masks of the samples whose code is 0, 1 and 2 (values 1, 2, 3): missing
// calls and padding are in none of them.
inline void code_masks(uint64_t plane0, uint64_t plane1, uint64_t masks[3]) {
    masks[0] = plane0 & ~plane1;
    masks[1] = ~plane0 & plane1;
    masks[2] = plane0 & plane1;
}

// Words of one plane for `sample_count` samples.
inline constexpr int plane_words(int sample_count) { return (sample_count + 63) / 64; }

// The bits of word `word` that hold samples rather than padding.
inline constexpr uint64_t sample_bits(int sample_count, int word) {
    const int bits = sample_count - 64 * word;
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}
