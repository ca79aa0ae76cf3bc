#include "data/genotype_data.h"

#include <gtest/gtest.h>

namespace {

// Counted through the bit planes, the missing calls must match the codes
// that were stored, whatever the number of padding bits in the last word.
TEST(GenotypeData, MissingCallsAreCountedWithoutThePadding) {
    for (const int samples : {0, 1, 63, 64, 65, 127, 128, 129, 200}) {
        GenotypeData data;
        allocate_genotype_data(data, 3, samples);
        int64_t expected = 0;
        for (int l = 0; l < 3; ++l)
            for (int s = 0; s < samples; ++s) {
                const int code = (s * 7 + l * 3) % 5 == 0 ? MISSING_GENOTYPE : (s + l) % 3;
                set_genotype_code(data, l, s, code);
                expected += code == MISSING_GENOTYPE;
            }
        EXPECT_EQ(missing_call_count(data), expected) << samples;
    }
}

}  // namespace
