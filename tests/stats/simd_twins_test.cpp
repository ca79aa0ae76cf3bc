// Every processor-specific twin of a kernel against the portable one on the
// same inputs, whatever the processor running the tests prefers: sample
// counts around every remainder of 64 (one plane word) and of 512 (the eight
// words of one AVX-512 step). A twin that the processor cannot run is skipped
// with a message; the portable kernels are checked against per-sample
// counting as well. The selectors are checked for every set of features.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/cpu_features.h"
#include "common/splitmix64.h"
#include "support/random_genotypes.h"
#include "stats/aic_kernel.h"
#include "stats/class_counting_kernels.h"
#include "stats/contingency_kernels.h"

namespace {

// Runs the kernels on seeded random genotypes and compares their results, with each test suite
// taking a Twin as its parameter. The twin's name picks the kernel through a lookup function. The
// sample-order counters are tied to a plain loop over the samples by way of the portable kernel,
// and the class-ordered counters are then held against that portable kernel. The AIC kernels have
// to agree with their portable forms, the floating-point sums down to the last bit. The last test
// runs no kernel: it builds feature sets by hand and compares the function pointers the selectors
// return.
const int SAMPLE_COUNTS[] = {0, 1, 63, 64, 65, 127, 128, 129, 511, 512, 513, 1000, 1025};

// Four loci with every code, the missing one included, and random classes.
GenotypeData random_data(int samples, uint64_t seed) {
    // The seed alone decides the data, so a failing sample count gives the same genotypes on the
    // next run. Changing the order of the draws (four loci, then the class, sample by sample)
    // changes every data set built here.
    SplitMix64 random{seed};
    GenotypeData data;
    allocate_genotype_data(data, 4, samples);
    for (int s = 0; s < samples; ++s) {
        for (int locus = 0; locus < 4; ++locus) set_genotype_code(data, locus, s, random.below(4));
        set_class_label(data, s, random.below(2));
    }
    return data;
}

// Two of the pairs name the higher locus first. A kernel that sorted the loci, or swapped the
// roles of rows and columns, would put the counts of {2, 1} in the transposed cells.
const Combination PAIRS[] = {{{0, 1}}, {{0, 3}}, {{2, 1}}, {{3, 2}}};

// Loci 0 and 2 called in every sample, 1 and 3 with missing calls: the pairs
// of MISSING_AT_PAIRS have them at neither locus, the second, the first and
// both.
GenotypeData data_with_missing_at_odd_loci(int samples, uint64_t seed) {
    // below(3) yields codes 0 to 2 for the even loci, while below(4) lets the odd ones draw the
    // missing code 3 as well.
    SplitMix64 random{seed};
    GenotypeData data;
    allocate_genotype_data(data, 4, samples);
    for (int s = 0; s < samples; ++s) {
        for (int locus = 0; locus < 4; ++locus) set_genotype_code(data, locus, s, random.below(locus % 2 ? 4 : 3));
        set_class_label(data, s, random.below(2));
    }
    return data;
}

// Keep as many entries here as in PAIRS: the loops choose between the two arrays with a
// conditional expression, which stays an array that a range-for can walk only while both have the
// same type, length included.
const Combination MISSING_AT_PAIRS[] = {{{0, 2}}, {{0, 1}}, {{1, 2}}, {{1, 3}}};

// The name does double duty: it selects the kernel in the lookup functions and becomes the last
// part of the test's name. runs_on is a plain function pointer, so the lambdas given for it cannot
// capture anything.
struct Twin {
    const char* name;
    bool (*runs_on)(const CpuFeatures&);
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Twin. Without it a parameter would be printed as raw bytes.
void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within one suite, so a twin called "avx-512" would be refused.
std::string twin_name(const testing::TestParamInfo<Twin>& info) { return info.param.name; }

void skip_unless_runnable(const Twin& twin) {
    if (!twin.runs_on(cpu_features()))
        GTEST_SKIP() << "this processor cannot run the " << twin.name << " twin";
}

// --- Contingency counting ---

CellCounter cell_counter_named(const std::string& name) {
    // A name not listed here falls through to the portable kernel. A new twin therefore needs a
    // line here as well as its entry in the suite, or its tests would compare the portable kernel
    // with itself and pass.
    if (name == "popcnt") return count_cells_popcnt;
    if (name == "avx512") return count_cells_avx512;
    return count_cells_portable;
}

// Holds no state; being a type of its own is what gives these tests their own list of twins.
class CellCounterTwin : public testing::TestWithParam<Twin> {};

// Works in two stages: the portable kernel is compared with a count made sample by sample, then
// the twin with the portable kernel. A failure in the first stage points away from the twin, one
// in the second points at it.
void check_cell_counter(const Twin& twin_info, bool missing_at_odd_loci) {
    const CellCounter twin = cell_counter_named(twin_info.name);
    for (int samples : SAMPLE_COUNTS) {
        // Each sample count gets its own seed, so the data of 65 samples are not simply those of
        // 64 with one more.
        const uint64_t seed = 100 + static_cast<uint64_t>(samples);
        const GenotypeData data =
            missing_at_odd_loci ? data_with_missing_at_odd_loci(samples, seed) : random_data(samples, seed);
        for (const Combination pair : missing_at_odd_loci ? MISSING_AT_PAIRS : PAIRS) {
            long long expected_totals[CELL_COUNT] = {}, expected_cases[CELL_COUNT] = {};
            for (int s = 0; s < samples; ++s) {
                const int a = genotype_code(data, pair.locus[0], s), b = genotype_code(data, pair.locus[1], s);
                // One missing call is enough to drop the sample from the whole table, from the
                // totals and the cases alike.
                if (a == MISSING_GENOTYPE || b == MISSING_GENOTYPE) continue;
                // The first locus of the pair selects the row and the second the column: codes 2
                // and 1 land in cell 2 * 3 + 1 = 7.
                expected_totals[a * 3 + b] += 1;
                // The class label is added as a number, so a sample of class 1 counts as a case
                // and one of class 0 adds nothing.
                expected_cases[a * 3 + b] += data.classes[s];
            }
            // Both kernels add to what the arrays hold.
            long long portable_totals[CELL_COUNT], portable_cases[CELL_COUNT], totals[CELL_COUNT],
                cases[CELL_COUNT];
            // Starting each cell at its own index exposes a kernel that overwrites instead of
            // adding: cell 5 with 12 samples must end at 17, not 12. With no samples the arrays
            // must come back unchanged.
            for (int c = 0; c < CELL_COUNT; ++c) portable_totals[c] = portable_cases[c] = totals[c] = cases[c] = c;
            count_cells_portable(data, pair, portable_totals, portable_cases);
            twin(data, pair, totals, cases);
            for (int c = 0; c < CELL_COUNT; ++c) {
                // The starting value c is added to the expected count here, because the loop over
                // the samples began at zero.
                ASSERT_EQ(portable_totals[c], expected_totals[c] + c) << "n=" << samples << " cell " << c;
                ASSERT_EQ(portable_cases[c], expected_cases[c] + c) << "n=" << samples << " cell " << c;
                ASSERT_EQ(totals[c], portable_totals[c]) << twin_info.name << " n=" << samples << " cell " << c;
                ASSERT_EQ(cases[c], portable_cases[c]) << twin_info.name << " n=" << samples << " cell " << c;
            }
        }
    }
}

TEST_P(CellCounterTwin, CountsAsThePortableKernelAndAsPerSampleCounting) {
    skip_unless_runnable(GetParam());
    check_cell_counter(GetParam(), false);
}

TEST_P(CellCounterTwin, CountsAsThePortableKernelWithMissingCallsAtOneLocusTheOtherOrBoth) {
    skip_unless_runnable(GetParam());
    check_cell_counter(GetParam(), true);
}

// The avx512 entry asks for two features, the foundation set and the vector population count. The
// portable entry keeps the comparison with per-sample counting running on processors that have
// neither twin.
INSTANTIATE_TEST_SUITE_P(
    Twins, CellCounterTwin,
    testing::Values(Twin{"portable", [](const CpuFeatures&) { return true; }},
                    Twin{"popcnt", [](const CpuFeatures& cpu) { return cpu.popcnt; }},
                    Twin{"avx512", [](const CpuFeatures& cpu) { return cpu.avx512f && cpu.avx512_popcount; }}),
    twin_name);

// --- Nested counts, for loci without missing calls ---

NestedCounter nested_counter_named(const std::string& name) {
    // Same fallback as for the cell counters: a name without a line here gives the portable
    // kernel.
    if (name == "popcnt") return count_nested_popcnt;
    if (name == "avx512") return count_nested_avx512;
    return count_nested_portable;
}

class NestedCounterTwin : public testing::TestWithParam<Twin> {};

// Follows the same two stages as check_cell_counter, but with cumulative counts, so that one
// sample may enter several of them.
void check_nested_counter(const Twin& twin_info, bool missing_at_odd_loci) {
    const NestedCounter twin = nested_counter_named(twin_info.name);
    for (int samples : SAMPLE_COUNTS) {
        const uint64_t seed = 500 + static_cast<uint64_t>(samples);
        const GenotypeData data =
            missing_at_odd_loci ? data_with_missing_at_odd_loci(samples, seed) : random_data(samples, seed);
        for (const Combination pair : missing_at_odd_loci ? MISSING_AT_PAIRS : PAIRS) {
            long long expected[NESTED_COUNTS] = {}, expected_cases[NESTED_COUNTS] = {};
            for (int s = 0; s < samples; ++s) {
                const int a = genotype_code(data, pair.locus[0], s), b = genotype_code(data, pair.locus[1], s);
                // This test has to come before the comparisons below: the missing code 3 would
                // otherwise pass as >= 1 and inflate the first three counts.
                if (a == MISSING_GENOTYPE || b == MISSING_GENOTYPE) continue;
                // (>= 1, >= 1), (>= 1, 2), (2, >= 1), (2, 2)
                const bool in[NESTED_COUNTS] = {a >= 1 && b >= 1, a >= 1 && b == 2, a == 2 && b >= 1, a == 2 && b == 2};
                // Codes 2 and 1 raise counts 0 and 2, codes 2 and 2 raise all four, and a 0 at
                // either locus raises none.
                for (int k = 0; k < NESTED_COUNTS; ++k) {
                    expected[k] += in[k];
                    expected_cases[k] += in[k] && data.classes[s];
                }
            }
            long long portable[NESTED_COUNTS], portable_cases[NESTED_COUNTS], counts[NESTED_COUNTS],
                cases[NESTED_COUNTS];
            // The start values are the indices again, so the kernels have to add to them: count 3
            // with 10 samples must end at 13.
            for (int k = 0; k < NESTED_COUNTS; ++k) portable[k] = portable_cases[k] = counts[k] = cases[k] = k;
            count_nested_portable(data, pair, portable, portable_cases);
            twin(data, pair, counts, cases);
            for (int k = 0; k < NESTED_COUNTS; ++k) {
                ASSERT_EQ(portable[k], expected[k] + k) << "n=" << samples << " count " << k;
                ASSERT_EQ(portable_cases[k], expected_cases[k] + k) << "n=" << samples << " count " << k;
                ASSERT_EQ(counts[k], portable[k]) << twin_info.name << " n=" << samples << " count " << k;
                ASSERT_EQ(cases[k], portable_cases[k]) << twin_info.name << " n=" << samples << " count " << k;
            }
        }
    }
}

// On data with missing calls too: those enter no count, like the padding.
TEST_P(NestedCounterTwin, CountsAsThePortableKernelAndAsPerSampleCounting) {
    skip_unless_runnable(GetParam());
    check_nested_counter(GetParam(), false);
}

TEST_P(NestedCounterTwin, CountsAsThePortableKernelWithMissingCallsAtOneLocusTheOtherOrBoth) {
    skip_unless_runnable(GetParam());
    check_nested_counter(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(
    Twins, NestedCounterTwin,
    testing::Values(Twin{"portable", [](const CpuFeatures&) { return true; }},
                    Twin{"popcnt", [](const CpuFeatures& cpu) { return cpu.popcnt; }},
                    Twin{"avx512", [](const CpuFeatures& cpu) { return cpu.avx512f && cpu.avx512_popcount; }}),
    twin_name);

// --- The same counts from class-ordered planes ---

// Cases and controls: each class's samples around a whole number of
// AVX-512 steps (512 samples), and so of the padding of its part of the
// class-ordered planes, one class alone, none at all.
const int CLASS_CASES[] = {0, 1, 447, 449, 512, 513, 1025};
// Crossed with the case counts this gives 42 sizes, among them a data set without samples. 448
// fills exactly seven plane words of 64, 577 goes one sample beyond nine words, and 1024 makes two
// full AVX-512 steps.
const int CLASS_CONTROLS[] = {0, 63, 448, 511, 577, 1024};

// Every ordered pair of random_split_data's loci: called in every sample
// both, one or neither.
template <class Check>
void for_each_split_pair(uint64_t seed, Check check) {
    // Calls check once for each size and ordered pair, handing it the data in sample order and the
    // planes built from them, so that both views describe the same samples. A failed ASSERT inside
    // check leaves only that call, and the remaining pairs still run.
    for (int cases : CLASS_CASES)
        for (int controls : CLASS_CONTROLS) {
            const GenotypeData data =
                random_split_data(cases, controls, seed + static_cast<uint64_t>(cases * 3 + controls));
            const ClassPlanes planes = make_class_planes(data);
            FirstLocusCodes first;
            for (int a = 0; a < data.locus_count; ++a)
                for (int b = 0; b < data.locus_count; ++b)
                    if (a != b) {
                        // The class kernels see locus a only through first, so it has to be set
                        // for this a before check runs. The object is reused from pair to pair,
                        // and codes left over from another locus would show up as wrong counts.
                        set_first_locus(planes, a, first);
                        check(data, planes, first, Combination{{a, b}},
                              std::to_string(cases) + " cases, " + std::to_string(controls) + " controls, pair " +
                                  std::to_string(a) + "," + std::to_string(b));
                    }
        }
}

// Unlisted names give the portable class kernel, which has a different signature from the
// sample-order one and takes the first locus already prepared.
ClassCellCounter class_cell_counter_named(const std::string& name) {
    if (name == "popcnt") return count_class_cells_popcnt;
    if (name == "avx512") return count_class_cells_avx512;
    return count_class_cells_portable;
}

class ClassCellCounterTwin : public testing::TestWithParam<Twin> {};

// The reference is the sample-order kernel, which the cell counter tests tie to per-sample
// counting. The portable entry is thus a real comparison too, between two different kernels.
TEST_P(ClassCellCounterTwin, CountsAsThePortableKernelOnPlanesInSampleOrder) {
    skip_unless_runnable(GetParam());
    const ClassCellCounter twin = class_cell_counter_named(GetParam().name);
    for_each_split_pair(900, [&](const GenotypeData& data, const ClassPlanes& planes, const FirstLocusCodes& first,
                                 Combination pair, const std::string& where) {
        // The portable kernel adds to what the arrays hold, the twin writes.
        long long expected_totals[CELL_COUNT] = {}, expected_cases[CELL_COUNT] = {}, totals[CELL_COUNT],
                  cases[CELL_COUNT];
        // These start values are never zero, so a twin that added to them would be caught: cell 2
        // starts at 15 and would end 15 too high. The expected arrays must start at zero because
        // their kernel does add.
        for (int c = 0; c < CELL_COUNT; ++c) totals[c] = cases[c] = 7 * c + 1;
        count_cells_portable(data, pair, expected_totals, expected_cases);
        // Only the second locus is passed as an index; the first one comes in through the codes
        // prepared by for_each_split_pair.
        twin(planes, first, pair.locus[1], totals, cases);
        for (int c = 0; c < CELL_COUNT; ++c) {
            ASSERT_EQ(totals[c], expected_totals[c]) << GetParam().name << " " << where << " cell " << c;
            ASSERT_EQ(cases[c], expected_cases[c]) << GetParam().name << " " << where << " cell " << c;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Twins, ClassCellCounterTwin,
    testing::Values(Twin{"portable", [](const CpuFeatures&) { return true; }},
                    Twin{"popcnt", [](const CpuFeatures& cpu) { return cpu.popcnt; }},
                    Twin{"avx512", [](const CpuFeatures& cpu) { return cpu.avx512f && cpu.avx512_popcount; }}),
    twin_name);

ClassNestedCounter class_nested_counter_named(const std::string& name) {
    if (name == "popcnt") return count_class_nested_popcnt;
    if (name == "avx512") return count_class_nested_avx512;
    return count_class_nested_portable;
}

class ClassNestedCounterTwin : public testing::TestWithParam<Twin> {};

// On loci with missing calls too: those enter no count, like the padding.
TEST_P(ClassNestedCounterTwin, CountsAsThePortableKernelOnPlanesInSampleOrder) {
    skip_unless_runnable(GetParam());
    const ClassNestedCounter twin = class_nested_counter_named(GetParam().name);
    // The reference is again the sample-order kernel, here the nested one, run on the same data
    // from which the planes were made.
    for_each_split_pair(1700, [&](const GenotypeData& data, const ClassPlanes& planes, const FirstLocusCodes& first,
                                  Combination pair, const std::string& where) {
        long long expected[NESTED_COUNTS] = {}, expected_cases[NESTED_COUNTS] = {}, counts[NESTED_COUNTS],
                  cases[NESTED_COUNTS];
        // Starts at 1, 6, 11 and so on, so that adding instead of writing gives a wrong result
        // even where the true count is zero.
        for (int k = 0; k < NESTED_COUNTS; ++k) counts[k] = cases[k] = 5 * k + 1;
        count_nested_portable(data, pair, expected, expected_cases);
        twin(planes, first, pair.locus[1], counts, cases);
        for (int k = 0; k < NESTED_COUNTS; ++k) {
            ASSERT_EQ(counts[k], expected[k]) << GetParam().name << " " << where << " count " << k;
            ASSERT_EQ(cases[k], expected_cases[k]) << GetParam().name << " " << where << " count " << k;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Twins, ClassNestedCounterTwin,
    testing::Values(Twin{"portable", [](const CpuFeatures&) { return true; }},
                    Twin{"popcnt", [](const CpuFeatures& cpu) { return cpu.popcnt; }},
                    Twin{"avx512", [](const CpuFeatures& cpu) { return cpu.avx512f && cpu.avx512_popcount; }}),
    twin_name);

// --- The AIC's sample kernels ---

class AicTwin : public testing::TestWithParam<Twin> {};

// Only "avx2" selects a twin in this and the next two functions; another name would make the test
// compare the portable kernel with itself.
AicJointCodeBuilder joint_code_builder_named(const std::string& name) {
    return name == "avx2" ? aic_build_joint_codes_avx2 : aic_build_joint_codes_portable;
}
AicPassSums pass_sums_named(const std::string& name) {
    return name == "avx2" ? aic_pass_sums_avx2 : aic_pass_sums_portable;
}
AicCodeSums code_sums_named(const std::string& name) {
    return name == "avx2" ? aic_code_sums_avx2 : aic_code_sums_portable;
}

TEST_P(AicTwin, JointCodesAsThePortableKernel) {
    skip_unless_runnable(GetParam());
    const AicJointCodeBuilder twin = joint_code_builder_named(GetParam().name);
    for (int samples : SAMPLE_COUNTS) {
        const GenotypeData data = random_data(samples, 200 + static_cast<uint64_t>(samples));
        for (const Combination pair : PAIRS) {
            // The buffers are sized by aic_code_buffer_size and not by the sample count, since a
            // kernel may also write the padding after the last sample.
            std::vector<uint8_t> portable_codes(aic_code_buffer_size(samples)), codes(portable_codes.size());
            // Neither array is initialised, so both kernels have to write every entry, zeros
            // included, before the comparison below reads them.
            uint32_t portable_counts[AIC_JOINT_CODES], counts[AIC_JOINT_CODES];
            const uint32_t portable_cells =
                aic_build_joint_codes_portable(data, pair, portable_codes.data(), portable_counts);
            const uint32_t cells = twin(data, pair, codes.data(), counts);
            EXPECT_EQ(cells, portable_cells) << "n=" << samples;
            // Comparing bytes is the same as comparing values here, as uint32_t has no padding
            // bits.
            EXPECT_EQ(std::memcmp(counts, portable_counts, sizeof counts), 0) << "n=" << samples;
            // The bytes past the last sample are padding, free to differ.
            for (int s = 0; s < samples; ++s) ASSERT_EQ(codes[s], portable_codes[s]) << "n=" << samples << " s=" << s;
        }
    }
}

// Random joint codes and table entries of every magnitude, as a pass meets them.
struct SumInputs {
    // The pointer arrays refer to the inner vectors of codes and tables. Moving a SumInputs keeps
    // them valid because the buffers move along, but a copy would still point into the original.
    std::vector<std::vector<uint8_t>> codes;
    std::vector<std::vector<double>> tables;
    std::vector<const uint8_t*> code_ptrs;
    std::vector<const double*> table_ptrs;
};

SumInputs sum_inputs(int slots, int samples, int table_size, uint64_t seed) {
    SplitMix64 random{seed};
    SumInputs in;
    in.codes.assign(slots, std::vector<uint8_t>(aic_code_buffer_size(samples)));
    in.tables.assign(slots, std::vector<double>(table_size));
    for (int k = 0; k < slots; ++k) {
        // The padding gets valid codes as well, so a kernel that looks up whole steps past the
        // last sample still stays inside the table.
        for (uint8_t& c : in.codes[k]) c = static_cast<uint8_t>(random.below(AIC_JOINT_CODES));
        // The scale runs from 1 to 2^29, which still fits an int. A uniform draw of 0.75 with a
        // shift of 10 gives 0.25 * 1024 = 256. Mixing such magnitudes makes the additions round,
        // so that a different order of summing tends to show in the last bits.
        for (double& t : in.tables[k]) t = (random.uniform() - 0.5) * static_cast<double>(1 << random.below(30));
        in.code_ptrs.push_back(in.codes[k].data());
        in.table_ptrs.push_back(in.tables[k].data());
    }
    return in;
}

// Floating-point addition is not associative, so equal bits require the twin to group its
// additions in a way that rounds like the portable kernel. Allowing a tolerance here would hide a
// change of that grouping.
TEST_P(AicTwin, PassSumsAsThePortableKernelToTheBit) {
    skip_unless_runnable(GetParam());
    const AicPassSums twin = pass_sums_named(GetParam().name);
    for (int samples : SAMPLE_COUNTS)
        for (int slots = 1; slots <= AIC_MAX_SLOTS + 1; ++slots) {
            // The tables hold AIC_LANES doubles for each joint code, unlike those of the code sums
            // below, which hold one.
            const SumInputs in = sum_inputs(slots, samples, AIC_JOINT_CODES * AIC_LANES, 300 + samples * 8 + slots);
            // One flat buffer stands for slots rows of AIC_LANES sums, and the casts below give
            // the kernels that row view. Both buffers start at zero.
            std::vector<double> portable(static_cast<size_t>(slots) * AIC_LANES), sums(portable.size());
            aic_pass_sums_portable(slots, in.code_ptrs.data(), in.table_ptrs.data(), samples,
                                   reinterpret_cast<double(*)[AIC_LANES]>(portable.data()));
            twin(slots, in.code_ptrs.data(), in.table_ptrs.data(), samples,
                 reinterpret_cast<double(*)[AIC_LANES]>(sums.data()));
            // memcmp is stricter than ==: it tells 0.0 from -0.0, and it accepts two NaNs if their
            // bits agree.
            EXPECT_EQ(std::memcmp(sums.data(), portable.data(), sums.size() * sizeof(double)), 0)
                << "n=" << samples << " slots=" << slots;
        }
}

TEST_P(AicTwin, CodeSumsAsThePortableKernelToTheBit) {
    skip_unless_runnable(GetParam());
    const AicCodeSums twin = code_sums_named(GetParam().name);
    for (int samples : SAMPLE_COUNTS)
        for (int count = 1; count <= 6; ++count) {
            // Each table has a single double per joint code, and each code array yields one sum,
            // hence the result buffers of count elements.
            const SumInputs in = sum_inputs(count, samples, AIC_JOINT_CODES, 400 + samples * 8 + count);
            std::vector<double> portable(static_cast<size_t>(count)), sums(portable.size());
            aic_code_sums_portable(count, in.code_ptrs.data(), in.table_ptrs.data(), samples, portable.data());
            twin(count, in.code_ptrs.data(), in.table_ptrs.data(), samples, sums.data());
            EXPECT_EQ(std::memcmp(sums.data(), portable.data(), sums.size() * sizeof(double)), 0)
                << "n=" << samples << " count=" << count;
        }
}

// The portable kernels are checked against per-sample loops in
// aic_kernel_test.cpp.
INSTANTIATE_TEST_SUITE_P(Twins, AicTwin,
                         testing::Values(Twin{"avx2", [](const CpuFeatures& cpu) { return aic_avx2_usable(cpu); }}),
                         twin_name);

// --- Selection ---

// Every combination of the features: the selectors pick the fastest twin
// that the features allow, and the portable one when there are none.
TEST(CpuDispatch, EachSelectorPicksTheFastestTwinTheFeaturesAllow) {
    // Sixteen values cover all on/off settings of four features, including sets that a real
    // processor is unlikely to report, such as bits = 12, AVX-512 without popcnt.
    for (int bits = 0; bits < 16; ++bits) {
        CpuFeatures cpu;
        // The masks give 0, 1, 2, 4 or 8, and the conversion to bool turns anything but 0 into
        // true.
        cpu.popcnt = bits & 1;
        cpu.avx2 = bits & 2;
        cpu.avx512f = bits & 4;
        cpu.avx512_popcount = bits & 8;
        // Half of the AVX-512 pair is not enough: bits = 4 expects the portable kernel, bits = 5
        // the popcnt one, and bits = 12 the AVX-512 one even though popcnt is off.
        const CellCounter expected_counter = cpu.avx512f && cpu.avx512_popcount ? count_cells_avx512
                                             : cpu.popcnt                       ? count_cells_popcnt
                                                                                : count_cells_portable;
        EXPECT_EQ(cell_counter_for(cpu), expected_counter) << bits;
        const NestedCounter expected_nested = cpu.avx512f && cpu.avx512_popcount ? count_nested_avx512
                                              : cpu.popcnt                       ? count_nested_popcnt
                                                                                 : count_nested_portable;
        EXPECT_EQ(nested_counter_for(cpu), expected_nested) << bits;
        const ClassCellCounter expected_class_cells = cpu.avx512f && cpu.avx512_popcount ? count_class_cells_avx512
                                                      : cpu.popcnt ? count_class_cells_popcnt
                                                                   : count_class_cells_portable;
        EXPECT_EQ(class_cell_counter_for(cpu), expected_class_cells) << bits;
        const ClassNestedCounter expected_class_nested = cpu.avx512f && cpu.avx512_popcount
                                                             ? count_class_nested_avx512
                                                         : cpu.popcnt ? count_class_nested_popcnt
                                                                      : count_class_nested_portable;
        EXPECT_EQ(class_nested_counter_for(cpu), expected_class_nested) << bits;
        // The AIC twins need popcnt besides AVX2, so bits = 2 expects the portable kernels and
        // bits = 3 the AVX2 ones. The AVX-512 bits make no difference to them.
        const bool avx2 = cpu.avx2 && cpu.popcnt;
        EXPECT_EQ(aic_build_joint_codes_for(cpu), avx2 ? aic_build_joint_codes_avx2 : aic_build_joint_codes_portable)
            << bits;
        EXPECT_EQ(aic_pass_sums_for(cpu), avx2 ? aic_pass_sums_avx2 : aic_pass_sums_portable) << bits;
        EXPECT_EQ(aic_code_sums_for(cpu), avx2 ? aic_code_sums_avx2 : aic_code_sums_portable) << bits;
    }
}

}  // namespace
