/*
 * Sizes, fills and clears the bit-plane data set. allocate_genotype_data has to run first, since
 * the setters index arrays by sample number without a bounds check and set_male takes its plane's
 * size from words_per_locus. A sample is addressed as bit `sample & 63` of word `sample >> 6`, and
 * missing_call_count reads the planes back a word at a time.
 */
#include "data/genotype_data.h"

#include <cassert>

#include "base/genotype_planes.h"

void allocate_genotype_data(GenotypeData& data, int locus_count, int sample_count) {
    data.locus_count = locus_count;
    data.column_count = locus_count + 1;
    data.sample_count = sample_count;
    data.words_per_locus = plane_words(sample_count);
    // The cast comes first so that the product is formed in size_t: 1,000,000 loci of 100,000
    // samples (1563 words) take 3,126,000,000 words, past the range of a 32-bit int.
    data.planes.assign(static_cast<size_t>(locus_count) * 2 * data.words_per_locus, 0);
    data.class_plane.assign(data.words_per_locus, 0);
    data.classes.assign(sample_count, 0);
    data.class_totals[0] = data.class_totals[1] = 0;
}

void set_class_label(GenotypeData& data, int sample, int label) {
    // The loaders refuse every other label; class_totals has two entries.
    assert(label == 0 || label == 1);
    data.classes[sample] = static_cast<uint8_t>(label);
    // Sample 70 is bit 6 of word 1. Bits are set here but not cleared, so label each sample once
    // after an allocation; a second call would count it twice in class_totals.
    if (label == 1) data.class_plane[sample >> 6] |= uint64_t{1} << (sample & 63);
    data.class_totals[label] += 1;
}

void set_male(GenotypeData& data, int sample) {
    // Sized at the first male, so that an empty plane keeps meaning that the data tells no sex.
    if (data.male_plane.empty()) data.male_plane.assign(static_cast<size_t>(data.words_per_locus), 0);
    data.male_plane[sample >> 6] |= uint64_t{1} << (sample & 63);
}

int64_t missing_call_count(const GenotypeData& data) {
    // A missing call reads as value 0, and so do the padding bits past the
    // last sample, which sample_bits leaves out.
    int64_t missing = 0;
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const uint64_t* low = locus_plane(data, locus, 0);
        const uint64_t* high = locus_plane(data, locus, 1);
        for (int w = 0; w < data.words_per_locus; ++w) {
            uint64_t masks[4];
            value_masks(low[w], high[w], masks);
            missing += __builtin_popcountll(masks[0] & sample_bits(data.sample_count, w));
        }
    }
    return missing;
}

void release_genotype_data(GenotypeData& data) {
    data = GenotypeData{};
}
