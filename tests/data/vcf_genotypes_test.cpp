// The two readers of calls: htslib's decoded GT values and the simple text
// columns, each spelling against its code, and what each turns away.

#include "data/vcf_genotypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/genotype_data.h"

namespace {

// Fills the slots of a sample that has fewer alleles than the site's widest call, so it marks
// absence and must not be read as an allele.
constexpr int32_t END = INT32_MIN + 1;  // bcf_int32_vector_end
// The allele sits above the phase bit, shifted by one so that 0 stays free for a missing allele:
// allele 0 becomes 2, allele 1 becomes 4.
int32_t unphased(int allele) { return (allele + 1) << 1; }
// Allele 1 becomes 5, so a reader has to drop the low bit before it compares alleles.
int32_t phased(int allele) { return ((allele + 1) << 1) | 1; }

// The planes lie one after the other in the vector, each `words` long, so both bits of sample 65
// with two words a plane come from bit 1 of words 1 and 3.
int code_at(const std::vector<uint64_t>& planes, int words, int sample) {
    return decode_genotype(stored_value_at(planes[sample / 64], planes[words + sample / 64], sample % 64));
}

TEST(VcfGenotypes, DecodedCallsGiveTheirCodes) {
    // Diploid calls, two values each; 0 is a missing allele.
    const std::vector<int32_t> gt = {unphased(0), unphased(0), unphased(0), phased(1), phased(1), unphased(0),
                                     unphased(1), phased(1), 0, unphased(1), unphased(0), 0, 0, 0, 0, END};
    // The last sample is a missing allele followed by the end marker, a lone '.', which counts as
    // missing and not as haploid.
    const std::vector<int> expected = {0, 1, 1, 2, 3, 3, 3, 3};
    std::vector<int> samples(8);
    for (int s = 0; s < 8; ++s) samples[s] = s;
    std::vector<uint64_t> planes(2);
    const SiteVerdict verdict = encode_site_genotypes(gt.data(), 2, samples.data(), 8, 1, planes.data(), planes.data() + 1);
    ASSERT_EQ(verdict.calls, SiteCalls::stored);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(code_at(planes, 1, s), expected[s]) << s;
    // Only the kept samples are read, in the order given.
    const std::vector<int> kept = {7, 3};
    // The planes still hold the first run's codes, so slot 1 has to change from 1 to 2 here.
    encode_site_genotypes(gt.data(), 2, kept.data(), 2, 1, planes.data(), planes.data() + 1);
    EXPECT_EQ(code_at(planes, 1, 0), 3);
    EXPECT_EQ(code_at(planes, 1, 1), 2);
}

TEST(VcfGenotypes, DecodedCallsOfOtherPloidyOrAllelesAreTurnedAway) {
    struct Case {
        std::vector<int32_t> gt;
        int ploidy, max_allele;
        SiteCalls calls;
        // The sample is -1 when nothing is turned away; the allele is compared for unknown_allele
        // rows alone and is filler in the others.
        int sample, allele;
    };
    // In the three-value row, sample 0 ends after two alleles and passes as diploid, while sample
    // 1 fills all three slots and is the one named.
    const Case cases[] = {
        {{unphased(0), unphased(1), unphased(1), END}, 2, 1, SiteCalls::non_diploid, 1, 0},  // haploid
        {{unphased(1), unphased(0)}, 1, 1, SiteCalls::non_diploid, 0, 0},
        {{0, 0}, 1, 1, SiteCalls::stored, -1, 0},  // '.' at a haploid site: missing
        {{unphased(0), unphased(0), END, unphased(0), unphased(1), unphased(1)}, 3, 1, SiteCalls::non_diploid, 1, 0},
        {{unphased(0), unphased(2)}, 2, 1, SiteCalls::unknown_allele, 0, 2},
        {{unphased(1), unphased(0)}, 2, 0, SiteCalls::unknown_allele, 0, 1},
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.gt.size()) / c.ploidy;
        std::vector<int> samples(count);
        for (int s = 0; s < count; ++s) samples[s] = s;
        std::vector<uint64_t> planes(2);
        const SiteVerdict verdict =
            encode_site_genotypes(c.gt.data(), c.ploidy, samples.data(), count, c.max_allele, planes.data(), planes.data() + 1);
        EXPECT_EQ(verdict.calls, c.calls);
        EXPECT_EQ(verdict.sample, c.sample);
        if (c.calls == SiteCalls::unknown_allele) {
            EXPECT_EQ(verdict.allele, c.allele);
        }
    }
}

TEST(VcfGenotypes, SimpleColumnsGiveTheCodesOrTurnTheRecordAway) {
    // Each sample takes exactly four bytes, a tab and three characters, so seven samples make 28
    // bytes.
    const std::string columns = "\t0/0\t0|1\t1/0\t1|1\t./.\t.|1\t0/.";
    const std::vector<int> expected = {0, 1, 1, 2, 3, 3, 3};
    std::vector<int> samples(7);
    for (int s = 0; s < 7; ++s) samples[s] = s;
    std::vector<uint64_t> planes(2);
    ASSERT_TRUE(encode_simple_gt_columns(columns.data(), columns.data() + columns.size(), 7, samples.data(), 7, 1,
                                         planes.data(), planes.data() + 1));
    for (int s = 0; s < 7; ++s) EXPECT_EQ(code_at(planes, 1, s), expected[s]) << s;

    // Each of these is for htslib to read.
    struct Case {
        std::string columns;
        int samples, max_allele;
    };
    // Some rows have the wrong length, such as 6 bytes for two samples where 8 are due; "\t0\\1",
    // "\t0/2" and " 0/1" have the right length and can be told only by their characters.
    const Case away[] = {
        {"\t0/1\t.", 2, 1},        // a single '.'
        {"\t0/1\t1", 2, 1},        // haploid
        {"\t0/2", 1, 1},           // another allele
        {"\t0/1", 1, 0},           // an ALT the site lacks
        {"\t0\\1", 1, 1},          // another separator
        {"\t0/1\t0/1", 1, 1},      // more fields
        {"\t0/1", 2, 1},           // fewer
        {"\t0/1 ", 1, 1},          // another width
        {"\t10/1", 1, 1},
        {" 0/1", 1, 1},
        {"", 1, 1},
    };
    for (const Case& c : away) {
        std::vector<int> all(c.samples);
        for (int s = 0; s < c.samples; ++s) all[s] = s;
        // Only the return value is checked, since a refused record goes to the other reader; what
        // the planes hold afterwards is left open.
        EXPECT_FALSE(encode_simple_gt_columns(c.columns.data(), c.columns.data() + c.columns.size(), c.samples,
                                              all.data(), c.samples, c.max_allele, planes.data(), planes.data() + 1))
            << c.columns;
    }
}

}  // namespace
