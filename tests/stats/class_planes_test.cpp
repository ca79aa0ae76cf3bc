// The class-ordered planes: each sample's value at its place among its
// class (cases first, each class in sample order), value 0 in the padding of
// each part up to its whole steps of 8 words, on splits of cases and
// controls around every word boundary and the eight words of one AVX-512
// step, one class alone or none; and the first locus's code masks.
#include <gtest/gtest.h>

#include <string>

#include "stats/class_planes.h"
#include "support/random_genotypes.h"

namespace {

const int SPLITS[][2] = {{0, 0},     {0, 1},     {1, 0},     {1, 1},     {63, 65},   {64, 64},  {65, 63},
                         {512, 512}, {511, 513}, {513, 511}, {512, 0},   {0, 513},   {1000, 25}, {200, 1000},
                         {1023, 1},  {577, 448}, {127, 129}, {3, 700}};

TEST(ClassPlanes, HoldEachSampleAtItsPlaceInItsClassAndZerosAfter) {
    for (const auto& split : SPLITS) {
        const int cases = split[0], controls = split[1];
        const GenotypeData data = random_split_data(cases, controls, 31 + static_cast<uint64_t>(cases * 7 + controls));
        const ClassPlanes planes = make_class_planes(data);
        const std::string where = std::to_string(cases) + " cases, " + std::to_string(controls) + " controls";
        // Whole steps of 8 words, each as few as hold its class.
        ASSERT_EQ(planes.case_words, ((cases + 63) / 64 + 7) / 8 * 8) << where;
        ASSERT_EQ(planes.control_words, ((controls + 63) / 64 + 7) / 8 * 8) << where;
        ASSERT_EQ(planes.words_per_plane, planes.case_words + planes.control_words) << where;
        ASSERT_EQ(planes.planes.size(), static_cast<size_t>(data.locus_count) * 2 * planes.words_per_plane) << where;
        for (int locus = 0; locus < data.locus_count; ++locus) {
            const uint64_t* lo = class_locus_plane(planes, locus, 0);
            const uint64_t* hi = class_locus_plane(planes, locus, 1);
            const auto value_at = [&](int word, int bit) { return stored_value_at(lo[word], hi[word], bit); };
            int rank[2] = {0, 0};  // controls, cases seen so far
            for (int s = 0; s < data.sample_count; ++s) {
                const int y = data.classes[s], r = rank[y]++;
                const int word = (y ? 0 : planes.case_words) + r / 64;
                ASSERT_EQ(value_at(word, r % 64), encode_genotype(genotype_code(data, locus, s)))
                    << where << ", locus " << locus << ", sample " << s;
            }
            for (int y = 0; y < 2; ++y)
                for (int r = rank[y]; r < 64 * (y ? planes.case_words : planes.control_words); ++r)
                    ASSERT_EQ(value_at((y ? 0 : planes.case_words) + r / 64, r % 64), 0)
                        << where << ", locus " << locus << ", padding " << r << " of class " << y;
        }
    }
}

TEST(FirstLocusCodes, AreTheCodeMasksOfTheLocusLastAskedFor) {
    const GenotypeData data = random_split_data(300, 200, 8);
    const ClassPlanes planes = make_class_planes(data);
    FirstLocusCodes codes;
    for (const int locus : {1, 1, 3, 0, 3}) {
        use_first_locus(planes, locus, codes);
        ASSERT_EQ(codes.locus, locus);
        for (int w = 0; w < planes.words_per_plane; ++w) {
            uint64_t expected[3];
            code_masks(class_locus_plane(planes, locus, 0)[w], class_locus_plane(planes, locus, 1)[w], expected);
            for (int code = 0; code < 3; ++code)
                ASSERT_EQ(first_locus_mask(codes, code)[w], expected[code])
                    << "locus " << locus << ", code " << code << ", word " << w;
        }
    }
}

}  // namespace
