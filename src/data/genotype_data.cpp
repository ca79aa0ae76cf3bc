#include "data/genotype_data.h"

#include <cassert>

void allocate_genotype_data(GenotypeData& data, int locus_count, int sample_count) {
    data.locus_count = locus_count;
    data.column_count = locus_count + 1;
    data.sample_count = sample_count;
    data.words_per_locus = (sample_count + 63) / 64;
    data.planes.assign(static_cast<size_t>(locus_count) * 2 * data.words_per_locus, 0);
    data.class_plane.assign(data.words_per_locus, 0);
    data.classes.assign(sample_count, 0);
    data.class_totals[0] = data.class_totals[1] = 0;
}

void set_class_label(GenotypeData& data, int sample, int label) {
    // The loaders refuse every other label; class_totals has two entries.
    assert(label == 0 || label == 1);
    data.classes[sample] = static_cast<uint8_t>(label);
    if (label == 1) data.class_plane[sample >> 6] |= uint64_t{1} << (sample & 63);
    data.class_totals[label] += 1;
}

int64_t missing_call_count(const GenotypeData& data) {
    // A missing call sets neither plane; neither do the padding bits past the
    // last sample, which the last word's mask leaves out.
    const int words = data.words_per_locus;
    const int tail = data.sample_count & 63;
    const uint64_t last_mask = tail == 0 ? ~uint64_t{0} : (uint64_t{1} << tail) - 1;
    int64_t missing = 0;
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const uint64_t* low = locus_plane(data, locus, 0);
        const uint64_t* high = locus_plane(data, locus, 1);
        for (int w = 0; w < words; ++w) {
            const uint64_t mask = w + 1 == words ? last_mask : ~uint64_t{0};
            missing += __builtin_popcountll(~(low[w] | high[w]) & mask);
        }
    }
    return missing;
}

void release_genotype_data(GenotypeData& data) {
    data = GenotypeData{};
}
