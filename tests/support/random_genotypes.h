#pragma once
// A reproducible random data set: codes 0..2 with one call in twenty
// missing, random classes, loci named L0, L1, ... and the class column last.

#include <cstdint>
#include <string>

#include "common/splitmix64.h"
#include "data/genotype_data.h"

inline GenotypeData random_genotype_data(int loci, int samples, uint64_t seed) {
    SplitMix64 random{seed};
    GenotypeData data;
    allocate_genotype_data(data, loci, samples);
    for (int s = 0; s < samples; ++s) {
        for (int locus = 0; locus < loci; ++locus) {
            const int roll = random.below(20);
            set_genotype_code(data, locus, s, roll == 0 ? MISSING_GENOTYPE : roll % 3);
        }
        set_class_label(data, s, random.below(2));
    }
    for (int locus = 0; locus < loci; ++locus) data.locus_names.push_back("L" + std::to_string(locus));
    data.locus_names.push_back("class");
    return data;
}
