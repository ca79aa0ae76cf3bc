#pragma once
// Reproducible random data sets.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/splitmix64.h"
#include "data/genotype_data.h"

// Codes drawn from 0..3 alike (3, a missing call, one in four), random
// classes, no names. Where `tie_period` is above 0, each locus whose index is
// one short of a multiple of it copies the locus before it, for exact ties.
inline GenotypeData random_coded_data(int loci, int samples, uint64_t seed, int tie_period = 0) {
    GenotypeData data;
    allocate_genotype_data(data, loci, samples);
    SplitMix64 random{seed};
    for (int s = 0; s < samples; ++s) {
        for (int l = 0; l < loci; ++l) {
            const bool copy = tie_period > 0 && l % tie_period == tie_period - 1;
            set_genotype_code(data, l, s, copy ? genotype_code(data, l - 1, s) : random.below(4));
        }
        set_class_label(data, s, random.below(2));
    }
    return data;
}

// Codes 0..2 with one call in twenty missing, random classes, loci named
// L0, L1, ... and the class column last.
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

// Exactly `cases` cases among cases + controls samples, at random places;
// four loci, 0 and 2 called in every sample (codes 0..2), 1 and 3 with
// missing calls as well (codes 0..3 alike).
inline GenotypeData random_split_data(int cases, int controls, uint64_t seed) {
    const int samples = cases + controls;
    SplitMix64 random{seed};
    std::vector<int> labels(static_cast<size_t>(samples), 0);
    for (int s = 0; s < cases; ++s) labels[s] = 1;
    for (int s = samples - 1; s > 0; --s) std::swap(labels[s], labels[random.below(s + 1)]);
    GenotypeData data;
    allocate_genotype_data(data, 4, samples);
    for (int s = 0; s < samples; ++s) {
        for (int locus = 0; locus < 4; ++locus) set_genotype_code(data, locus, s, random.below(locus % 2 ? 4 : 3));
        set_class_label(data, s, labels[s]);
    }
    return data;
}
