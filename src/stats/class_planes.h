#pragma once
// The loci's bit planes with the samples in class order, cases first, for
// the scan's counting. In sample order every word mixes both classes, so a
// cell's cases need a popcount of their own after an AND with the class
// plane; here every word holds one class alone, and one popcount a word
// gives a cell's count in that word's class: half the popcounts, and no
// class plane to read. Counts are integers, so the tables are the same.
//
// Each plane of a locus is `case_words` words of the cases, in sample order,
// then `control_words` words of the controls, each part padded with value 0
// (which enters no cell, as a missing call) up to its last word.

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"

struct ClassPlanes {
    int case_words = 0;
    int control_words = 0;
    int words_per_plane = 0;  // case_words + control_words
    // planes[(locus * 2 + bit) * words_per_plane + word]
    std::vector<uint64_t> planes;
};

ClassPlanes make_class_planes(const GenotypeData& data);

inline const uint64_t* class_locus_plane(const ClassPlanes& planes, int locus, int bit) {
    return planes.planes.data() +
           (static_cast<size_t>(locus) * 2 + bit) * static_cast<size_t>(planes.words_per_plane);
}
