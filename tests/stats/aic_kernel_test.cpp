// The AIC's sample kernels: joint codes from the bit planes, and the table
// sums of the AVX2 and the portable kernel against a plain per-sample loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "common/splitmix64.h"
#include "stats/aic_kernel.h"

namespace {

using Rng = SplitMix64;

// Zero samples, a few samples, and counts just below, on and just above 8, 64 and 128 catch errors
// in how a kernel splits its work into blocks. 1001 leaves a remainder for each of these block
// lengths (1001 = 15 * 64 + 41).
const int SAMPLE_COUNTS[] = {0, 1, 7, 8, 63, 64, 65, 127, 128, 129, 1001};

// Builds codes, counts and the cell mask sample by sample as a reference, then holds each builder
// to it on the same data. The fixed seed makes a failure repeatable.
TEST(AicKernel, JointCodesCountsAndCellsFollowTheStoredCodes) {
    using Builder = uint32_t (*)(const GenotypeData&, Combination, uint8_t*, uint32_t*);
    std::vector<std::pair<const char*, Builder>> builders = {{"dispatched", aic_build_joint_codes},
                                                             {"portable", aic_build_joint_codes_portable}};
    // Running AVX2 code on a processor without it would end the whole test program, so this
    // builder joins the list only after the check.
    if (aic_avx2_available()) builders.push_back({"avx2", aic_build_joint_codes_avx2});
    Rng rng{3};
    for (int n : SAMPLE_COUNTS) {
        GenotypeData data;
        allocate_genotype_data(data, 3, n);
        // Locus 2 never holds the missing code, so some cells stay empty.
        for (int l = 0; l < 3; ++l)
            for (int s = 0; s < n; ++s) set_genotype_code(data, l, s, l == 2 ? rng.below(3) : rng.below(4));
        for (int s = 0; s < n; ++s) set_class_label(data, s, rng.below(2));
        // The last pair names its loci in descending order, so a builder that sorted them or
        // swapped their bit fields would fail. Locus 2 also takes both positions.
        for (const Combination pair : {Combination{{0, 1}}, Combination{{1, 2}}, Combination{{2, 0}}}) {
            uint32_t expected_cells = 0, expected_counts[AIC_JOINT_CODES] = {};
            std::vector<int> expected_codes(n);
            for (int s = 0; s < n; ++s) {
                const int v1 = encode_genotype(genotype_code(data, pair.locus[0], s));
                const int v2 = encode_genotype(genotype_code(data, pair.locus[1], s));
                // The class is bit 0, the second locus bits 1 and 2, the first locus bits 3 and 4.
                // With v1 = 2, v2 = 1 and class 1 the code is 16 + 2 + 1 = 19.
                expected_codes[s] = (v1 << 3) | (v2 << 1) | data.classes[s];
                expected_counts[expected_codes[s]] += 1;
                // The mask has one bit per genotype cell whatever the class: v1 = 2, v2 = 1 sets
                // bit 9, which is also the joint code 19 shifted right by one. A cell without
                // samples keeps its bit clear.
                expected_cells |= uint32_t{1} << (v1 * 4 + v2);
            }
            for (const auto& [name, build] : builders) {
                // The extra last byte is a guard behind the size the builder may use. Prefilling
                // with 0xAA (170) also exposes entries left unwritten, since no joint code of two
                // 2-bit values and a class bit exceeds 31.
                std::vector<uint8_t> codes(aic_code_buffer_size(n) + 1, 0xAA);
                // Left uninitialised on purpose: a builder has to clear the counts itself, even
                // for zero samples.
                uint32_t counts[AIC_JOINT_CODES];
                const uint32_t cells = build(data, pair, codes.data(), counts);
                for (int s = 0; s < n; ++s)
                    ASSERT_EQ(codes[s], expected_codes[s]) << name << " n=" << n << " s=" << s;
                for (int c = 0; c < AIC_JOINT_CODES; ++c)
                    EXPECT_EQ(counts[c], expected_counts[c]) << name << " n=" << n << " code " << c;
                EXPECT_EQ(cells, expected_cells) << name << " n=" << n;
                EXPECT_EQ(codes[aic_code_buffer_size(n)], 0xAA) << name << " wrote past the buffer";
            }
        }
    }
}

// The NaN that the processor makes of inf - inf. Within a pass every NaN is
// this one, so the order of the operands of an addition cannot show; a second
// pattern would make the result depend on it.
double default_nan() {
    // volatile keeps the compiler from folding the subtraction, so the NaN comes from the
    // processor at run time. A folded NaN could differ in its sign bit, which the bytewise
    // comparisons would report.
    volatile double inf = std::numeric_limits<double>::infinity();
    return inf - inf;
}

// A table entry as the regression can produce it: any magnitude, zeros of
// both signs, infinities and NaN.
double table_entry(Rng& rng) {
    // Draws 0 to 5 of 40 give the special values; the other 34 give finite numbers of either sign,
    // scaled by powers of two from -60 to 59.
    switch (rng.below(40)) {
        case 0: return std::numeric_limits<double>::infinity();
        case 1: return -std::numeric_limits<double>::infinity();
        case 2: return default_nan();
        case 3: return -0.0;
        case 4: return 0.0;
        case 5: return std::numeric_limits<double>::denorm_min() * rng.below(100);
        default: return (rng.uniform() - 0.5) * std::ldexp(1.0, rng.below(120) - 60);
    }
}

// Floating-point addition is not associative, so a kernel that regrouped samples, for instance
// into partial sums, would differ in the last bits. The reference adds each lane from sample 0
// upwards, and the kernels must match it exactly.
TEST(AicKernel, PassSumsAreSequentialPerLaneInBothKernels) {
    Rng rng{11};
    for (int n : SAMPLE_COUNTS) {
        for (int slots = 1; slots <= 6; ++slots) {
            std::vector<std::vector<uint8_t>> codes(slots, std::vector<uint8_t>(aic_code_buffer_size(n)));
            std::vector<std::vector<double>> tables(slots, std::vector<double>(AIC_JOINT_CODES * AIC_LANES));
            std::vector<const uint8_t*> code_ptrs;
            std::vector<const double*> table_ptrs;
            // Mostly finite tables, so that the sums are not all NaN.
            const bool special = rng.below(3) == 0;
            for (int k = 0; k < slots; ++k) {
                // The whole buffer is filled, including any padding after sample n. Those bytes
                // are valid codes as well, so a kernel that added them would give a different sum
                // instead of passing unnoticed.
                for (auto& c : codes[k]) c = static_cast<uint8_t>(rng.below(AIC_JOINT_CODES));
                for (auto& t : tables[k])
                    t = special ? table_entry(rng) : (rng.uniform() - 0.5) * std::ldexp(1.0, rng.below(40));
                // The pointers stay valid because the outer vectors got their full size before the
                // loop and no inner vector is resized.
                code_ptrs.push_back(codes[k].data());
                table_ptrs.push_back(tables[k].data());
            }
            std::vector<double> expected(slots * AIC_LANES);
            for (int k = 0; k < slots; ++k)
                for (int l = 0; l < AIC_LANES; ++l) {
                    double sum = 0.0;
                    // A code selects a row of AIC_LANES adjacent entries, so code 5 starts at
                    // entry 5 * AIC_LANES. With n = 0 the sum stays +0.0, and the kernels must
                    // write exactly that.
                    for (int s = 0; s < n; ++s) sum = tables[k][codes[k][s] * AIC_LANES + l] + sum;
                    expected[k * AIC_LANES + l] = sum;
                }
            std::vector<double> portable(slots * AIC_LANES), chosen(slots * AIC_LANES);
            aic_pass_sums_portable(slots, code_ptrs.data(), table_ptrs.data(), n,
                                   reinterpret_cast<double(*)[AIC_LANES]>(portable.data()));
            aic_pass_sums(slots, code_ptrs.data(), table_ptrs.data(), n,
                          reinterpret_cast<double(*)[AIC_LANES]>(chosen.data()));
            // Bytes are compared because == would reject equal NaNs and accept -0.0 in place of
            // 0.0.
            EXPECT_EQ(std::memcmp(portable.data(), expected.data(), expected.size() * sizeof(double)), 0)
                << "portable, n=" << n << " slots=" << slots;
            EXPECT_EQ(std::memcmp(chosen.data(), expected.data(), expected.size() * sizeof(double)), 0)
                << "dispatched, n=" << n << " slots=" << slots;
            if (aic_avx2_available()) {
                std::vector<double> avx2(slots * AIC_LANES);
                aic_pass_sums_avx2(slots, code_ptrs.data(), table_ptrs.data(), n,
                                   reinterpret_cast<double(*)[AIC_LANES]>(avx2.data()));
                EXPECT_EQ(std::memcmp(avx2.data(), expected.data(), expected.size() * sizeof(double)), 0)
                    << "avx2, n=" << n << " slots=" << slots;
            }
        }
    }
}

// The same sequential rule for tables with a single value per code instead of a row of lanes, with
// every kernel checked against a sum recomputed in sample order.
TEST(AicKernel, CodeSumsAreSequential) {
    Rng rng{12};
    for (int n : SAMPLE_COUNTS) {
        for (int count = 1; count <= 6; ++count) {
            std::vector<std::vector<uint8_t>> codes(count, std::vector<uint8_t>(aic_code_buffer_size(n)));
            std::vector<std::vector<double>> tables(count, std::vector<double>(AIC_JOINT_CODES));
            std::vector<const uint8_t*> code_ptrs;
            std::vector<const double*> table_ptrs;
            for (int k = 0; k < count; ++k) {
                for (auto& c : codes[k]) c = static_cast<uint8_t>(rng.below(AIC_JOINT_CODES));
                // Deviance terms: non-negative, +inf for a probability 0, and
                // the one NaN that |NaN| leaves.
                for (auto& t : tables[k]) {
                    // Two picks of 200 give a non-finite entry, rare enough to leave many sums
                    // finite. As no entry is negative, infinity never meets its opposite, so
                    // additions create no NaN of their own.
                    const int pick = rng.below(200);
                    // fabs clears the sign bit, so a NaN here may have other bits than
                    // default_nan() returns, and a kernel has to carry them through unchanged.
                    t = pick == 0   ? std::numeric_limits<double>::infinity()
                        : pick == 1 ? std::fabs(default_nan())
                                    : rng.uniform() * std::ldexp(1.0, rng.below(30));
                }
                code_ptrs.push_back(codes[k].data());
                table_ptrs.push_back(tables[k].data());
            }
            using Sums = void (*)(int, const uint8_t* const*, const double* const*, int, double*);
            std::vector<std::pair<const char*, Sums>> kernels = {{"dispatched", aic_code_sums},
                                                                 {"portable", aic_code_sums_portable}};
            if (aic_avx2_available()) kernels.push_back({"avx2", aic_code_sums_avx2});
            for (const auto& [name, kernel] : kernels) {
                std::vector<double> out(count);
                kernel(count, code_ptrs.data(), table_ptrs.data(), n, out.data());
                for (int k = 0; k < count; ++k) {
                    double sum = 0.0;
                    for (int s = 0; s < n; ++s) sum = tables[k][codes[k][s]] + sum;
                    EXPECT_EQ(std::memcmp(&sum, &out[k], sizeof sum), 0) << name << " n=" << n << " k=" << k;
                }
            }
        }
    }
}

}  // namespace
