/*
 * Checks the two-bit storage of genotypes, in which a sample's value is split over the same bit
 * position of two 64-bit planes. The encoding is tested first, singly and four lanes at once, then
 * the masks built from random planes are compared with single reads, and last the mask that cuts
 * off unused bits is counted.
 */
#include "base/genotype_planes.h"

#include <gtest/gtest.h>

#include "common/splitmix64.h"

namespace {

TEST(GenotypePlanes, EveryCodeHasItsOwnValueAndMissingIsZero) {
    EXPECT_EQ(encode_genotype(MISSING_GENOTYPE), 0);
    bool taken[4] = {};
    for (int code = 0; code <= MISSING_GENOTYPE; ++code) {
        const int v = encode_genotype(code);
        ASSERT_TRUE(v >= 0 && v < 4);
        EXPECT_FALSE(taken[v]) << code;
        taken[v] = true;
        EXPECT_EQ(decode_genotype(v), code);
    }
    // Each byte packs four 2-bit codes, so 256 rounds cover every mix of lanes. For 0b11100100
    // lanes 0 to 3 hold codes 0, 1, 2 and 3; a carry out of one lane would show up in its
    // neighbour.
    for (uint64_t codes = 0; codes < 256; ++codes) {
        uint64_t lanes = 0, expected = 0;
        for (int lane = 0; lane < 4; ++lane) {
            const int code = static_cast<int>(codes >> (2 * lane)) & 3;
            lanes |= static_cast<uint64_t>(code) << (16 * lane);
            expected |= static_cast<uint64_t>(encode_genotype(code)) << (16 * lane);
        }
        EXPECT_EQ(encode_genotype_lanes16(lanes), expected) << codes;
    }
}

// The masks agree with the value of each sample read one at a time.
TEST(GenotypePlanes, MasksHoldTheSamplesOfEachValue) {
    SplitMix64 random{20};
    for (int round = 0; round < 50; ++round) {
        uint64_t plane0 = 0, plane1 = 0;
        int values[64];
        for (int position = 0; position < 64; ++position) {
            values[position] = random.below(4);
            add_stored_value(static_cast<uint64_t>(values[position]), position, plane0, plane1);
        }
        uint64_t by_value[4], by_code[3];
        value_masks(plane0, plane1, by_value);
        code_masks(plane0, plane1, by_code);
        for (int position = 0; position < 64; ++position) {
            const int v = values[position];
            ASSERT_EQ(stored_value_at(plane0, plane1, position), v);
            for (int w = 0; w < 4; ++w) EXPECT_EQ((by_value[w] >> position) & 1, w == v ? 1u : 0u);
            for (int code = 0; code < 3; ++code)
                EXPECT_EQ((by_code[code] >> position) & 1, encode_genotype(code) == v ? 1u : 0u);
        }
    }
}

TEST(GenotypePlanes, SampleBitsLeaveOutThePadding) {
    for (int samples : {1, 63, 64, 65, 127, 128, 129, 1000}) {
        ASSERT_EQ(plane_words(samples) * 64 - samples < 64, true);
        int counted = 0;
        for (int w = 0; w < plane_words(samples); ++w) counted += __builtin_popcountll(sample_bits(samples, w));
        EXPECT_EQ(counted, samples);
        const int last = plane_words(samples) - 1;
        // The shift leaves exactly 1 only if the last sample's bit is set and no bit above it is.
        // With 65 samples the last word is word 1, the shift is 0 and the mask must be 1.
        EXPECT_EQ(sample_bits(samples, last) >> ((samples - 1) % 64), 1u) << samples;
    }
}

}  // namespace
