// The hard calls of dosages: PLINK 2's rule at each edge of the threshold
// around 0, 1 and 2, with the dosages as htslib holds them (floats), and one
// site's DS and GP values, as htslib decodes them, into its planes, with
// what is missing, what is refused and what is counted.

#include "data/vcf_dosages.h"

#include <gtest/gtest.h>
#include <htslib/vcf.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/genotype_planes.h"

namespace {

struct HardCallCase {
    double written;  // the dosage as a VCF writes it
    double threshold;
    int call;
};

const HardCallCase HARD_CALLS[] = {
    // Around 0: at the threshold (inclusive), just past it, below it.
    {0.0, 0.1, 0}, {0.1, 0.1, 0}, {0.1001, 0.1, MISSING_GENOTYPE}, {0.0999, 0.1, 0},
    // Around 1, from both sides.
    {0.9, 0.1, 1}, {0.8999, 0.1, MISSING_GENOTYPE}, {1.1, 0.1, 1}, {1.1001, 0.1, MISSING_GENOTYPE},
    {1.0, 0.1, 1}, {0.95, 0.05, 1}, {1.05, 0.05, 1}, {1.0501, 0.05, MISSING_GENOTYPE},
    // Around 2, from below: 2 itself is the top of the range.
    {2.0, 0.1, 2}, {1.9, 0.1, 2}, {1.8999, 0.1, MISSING_GENOTYPE},
    // Far from every call.
    {0.5, 0.1, MISSING_GENOTYPE}, {1.5, 0.1, MISSING_GENOTYPE}, {0.3, 0.2, MISSING_GENOTYPE}, {0.3, 0.3, 0},
    // Threshold 0: exact calls only; 0.5: every dosage a call, the nearest.
    {1.0, 0.0, 1}, {1.0001, 0.0, MISSING_GENOTYPE}, {0.49, 0.5, 0}, {1.51, 0.5, 2}, {0.7, 0.5, 1},
    // Six decimals, past the margin that covers the float's rounding.
    {1.100002, 0.1, MISSING_GENOTYPE}, {0.899998, 0.1, MISSING_GENOTYPE},
};

TEST(VcfDosages, HardCallsFollowTheThresholdAroundEachCall) {
    for (const HardCallCase& c : HARD_CALLS) {
        // htslib reads the text into a float.
        const double held = static_cast<float>(c.written);
        EXPECT_EQ(hard_call_of_dosage(held, c.threshold), c.call)
            << "dosage " << c.written << " threshold " << c.threshold;
    }
}

int code_at(const std::vector<uint64_t>& planes, int words, int sample) {
    return decode_genotype(stored_value_at(planes[sample / 64], planes[words + sample / 64], sample % 64));
}

const float MISSING = [] {
    float f;
    bcf_float_set_missing(f);
    return f;
}();
const float END = [] {
    float f;
    bcf_float_set_vector_end(f);
    return f;
}();

std::vector<int> all_samples(int count) {
    std::vector<int> samples(count);
    for (int s = 0; s < count; ++s) samples[s] = s;
    return samples;
}

TEST(VcfDosages, DsValuesGiveTheirCallsAndTheCounts) {
    const std::vector<float> ds = {0.0f, 0.05f, 0.95f, 1.2f, 1.92f, 2.0f, MISSING, 0.5f, END};
    const std::vector<int> expected = {0, 0, 1, 3, 2, 2, 3, 3, 3};
    const std::vector<int> samples = all_samples(9);
    std::vector<uint64_t> planes(2, ~uint64_t{0});
    const DosageRule rule{DosageField::ds, 0.1};
    const DosageVerdict verdict = encode_site_dosages(ds.data(), 1, rule, samples.data(), 9, planes.data(), planes.data() + 1);
    ASSERT_EQ(verdict.kind, DosageVerdict::Kind::stored);
    for (int s = 0; s < 9; ++s) EXPECT_EQ(code_at(planes, 1, s), expected[s]) << s;
    // The padding past the last sample is clear.
    EXPECT_EQ(planes[0] >> 9, 0u);
    EXPECT_EQ(planes[1] >> 9, 0u);
    // Seven dosages were there ('.' and the vector's end are not); 1.2 and 0.5 were too far.
    EXPECT_EQ(verdict.dosages, 7);
    EXPECT_EQ(verdict.set_missing, 2);
    // Only the kept samples are read, in the order given, and counted.
    const std::vector<int> kept = {4, 3, 0};
    const DosageVerdict some = encode_site_dosages(ds.data(), 1, rule, kept.data(), 3, planes.data(), planes.data() + 1);
    EXPECT_EQ(code_at(planes, 1, 0), 2);
    EXPECT_EQ(code_at(planes, 1, 1), 3);
    EXPECT_EQ(code_at(planes, 1, 2), 0);
    EXPECT_EQ(some.dosages, 3);
    EXPECT_EQ(some.set_missing, 1);
}

TEST(VcfDosages, GpTriplesGiveTheDosageTheyExpect) {
    // Three values per sample; a lone '.' is its missing value then the end.
    const std::vector<float> gp = {
        1.0f, 0.0f, 0.0f,    0.05f, 0.95f, 0.0f,  0.0f, 0.08f, 0.92f,  0.0f, 0.0f, 1.0f,
        0.4f, 0.6f, 0.0f,    MISSING, END, END,   0.9f, MISSING, 0.1f, 0.0f, 0.0f, 0.0f,
        // Printed probabilities that sum to 0.99: divided by their sum, 1.
        0.0f, 0.94f, 0.05f,  0.333f, 0.333f, 0.333f,
    };
    const std::vector<int> expected = {0, 1, 2, 2, 3, 3, 3, 3, 1, 1};
    const std::vector<int> samples = all_samples(10);
    std::vector<uint64_t> planes(2);
    const DosageVerdict verdict = encode_site_dosages(gp.data(), 3, DosageRule{DosageField::gp, 0.1}, samples.data(),
                                                      10, planes.data(), planes.data() + 1);
    ASSERT_EQ(verdict.kind, DosageVerdict::Kind::stored);
    for (int s = 0; s < 10; ++s) EXPECT_EQ(code_at(planes, 1, s), expected[s]) << s;
    // 0.4/0.6/0 is a dosage of 0.6; the triple of zeros says nothing.
    EXPECT_EQ(verdict.dosages, 7);
    EXPECT_EQ(verdict.set_missing, 1);
}

struct RefusedSite {
    const char* what;
    DosageField field;
    std::vector<float> values;  // two samples
    int per_sample;
    DosageVerdict::Kind kind;
    int sample;
    double value;
};

const RefusedSite REFUSED[] = {
    {"DS above 2", DosageField::ds, {1.0f, 2.5f}, 1, DosageVerdict::Kind::out_of_range, 1, 2.5},
    {"DS below 0", DosageField::ds, {-0.25f, 1.0f}, 1, DosageVerdict::Kind::out_of_range, 0, -0.25},
    {"DS not a number", DosageField::ds, {1.0f, std::numeric_limits<float>::quiet_NaN()}, 1,
     DosageVerdict::Kind::out_of_range, 1, 0.0},
    {"DS of two values", DosageField::ds, {1.0f, END, 0.5f, 0.5f}, 2, DosageVerdict::Kind::extra_values, 1, 0.0},
    {"phred-scaled GP", DosageField::gp, {0.0f, 30.0f, 60.0f, 1.0f, 0.0f, 0.0f}, 3, DosageVerdict::Kind::out_of_range,
     0, 30.0},
    {"negative GP", DosageField::gp, {1.0f, 0.0f, 0.0f, -0.1f, 1.0f, 0.1f}, 3, DosageVerdict::Kind::out_of_range, 1,
     -0.1},
    {"haploid GP", DosageField::gp, {1.0f, 0.0f, 0.0f, 0.2f, 0.8f, END}, 3, DosageVerdict::Kind::non_diploid, 1, 0.0},
    {"haploid GP of a site of haploid calls", DosageField::gp, {0.1f, 0.9f, 1.0f, 0.0f}, 2,
     DosageVerdict::Kind::non_diploid, 0, 0.0},
    {"GP of four values", DosageField::gp, {1.0f, 0.0f, 0.0f, END, 0.1f, 0.2f, 0.3f, 0.4f}, 4,
     DosageVerdict::Kind::non_diploid, 1, 0.0},
};

TEST(VcfDosages, OutOfRangeExtraAndHaploidValuesNameTheirSample) {
    const std::vector<int> samples = all_samples(2);
    for (const RefusedSite& c : REFUSED) {
        SCOPED_TRACE(c.what);
        std::vector<uint64_t> planes(2);
        const DosageVerdict verdict = encode_site_dosages(c.values.data(), c.per_sample, DosageRule{c.field, 0.1},
                                                          samples.data(), 2, planes.data(), planes.data() + 1);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.sample, c.sample);
        if (c.kind == DosageVerdict::Kind::out_of_range && !std::isnan(verdict.value)) {
            EXPECT_EQ(verdict.value, static_cast<double>(static_cast<float>(c.value)));
        }
    }
    // A refused value in a sample that is not kept is not read.
    const std::vector<float> ds = {1.0f, 2.5f};
    const std::vector<int> first = {0};
    std::vector<uint64_t> planes(2);
    EXPECT_EQ(encode_site_dosages(ds.data(), 1, DosageRule{DosageField::ds, 0.1}, first.data(), 1, planes.data(),
                                  planes.data() + 1)
                  .kind,
              DosageVerdict::Kind::stored);
}

// Samples across the word boundaries, every call in its place.
TEST(VcfDosages, ManySamplesFillEveryWord) {
    for (int count : {63, 64, 65, 129}) {
        SCOPED_TRACE(count);
        std::vector<float> ds(count);
        std::vector<int> expected(count);
        for (int s = 0; s < count; ++s) {
            const int code = s % 4;
            const double off = (s % 3) * 0.04;  // 0, 0.04, 0.08
            ds[s] = code == 3 ? MISSING : static_cast<float>(code == 0 ? off : code == 2 ? 2 - off : s % 2 ? 1 + off : 1 - off);
            expected[s] = code;
        }
        const std::vector<int> samples = all_samples(count);
        const int words = (count + 63) / 64;
        std::vector<uint64_t> planes(2 * words, ~uint64_t{0});
        const DosageVerdict verdict = encode_site_dosages(ds.data(), 1, DosageRule{DosageField::ds, 0.1},
                                                          samples.data(), count, planes.data(), planes.data() + words);
        ASSERT_EQ(verdict.kind, DosageVerdict::Kind::stored);
        for (int s = 0; s < count; ++s) EXPECT_EQ(code_at(planes, words, s), expected[s]) << s;
        const uint64_t padding = ~sample_bits(count, words - 1);
        EXPECT_EQ(planes[words - 1] & padding, 0u);
        EXPECT_EQ(planes[2 * words - 1] & padding, 0u);
    }
}

}  // namespace
