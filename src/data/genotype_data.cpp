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

void release_genotype_data(GenotypeData& data) {
    data = GenotypeData{};
}
