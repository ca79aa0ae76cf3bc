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
// (which enters no cell, as a missing call) to a whole number of
// CLASS_PART_STEP words: the AVX-512 kernels then take every part in whole
// steps of eight words, with plain loads. (With a masked step after the
// whole ones GCC copied every sum on every step; with a mask on every step
// the cells took 53 ns a pair at 10,000 samples against 42.)

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"

inline constexpr int CLASS_PART_STEP = 8;

struct ClassPlanes {
    int case_words = 0;
    int control_words = 0;
    int words_per_plane = 0;  // case_words + control_words
    // planes[(locus * 2 + bit) * words_per_plane + word]
    std::vector<uint64_t> planes;
};

ClassPlanes make_class_planes(const GenotypeData& data);

// make_class_planes where there is room for the copy: none (empty planes,
// and the counting reads the data's own) when the copy would take more than
// half the memory available, or when it cannot be allocated (under an
// address-space limit, say). The copy is a speed-up, never a reason for a
// run to fail or to swap.
ClassPlanes class_planes_if_room(const GenotypeData& data);

inline const uint64_t* class_locus_plane(const ClassPlanes& planes, int locus, int bit) {
    return planes.planes.data() +
           (static_cast<size_t>(locus) * 2 + bit) * static_cast<size_t>(planes.words_per_plane);
}

// The masks of the samples with code 0, 1 and 2 at one locus, in class
// order, worked out once for every pair that has it as its first locus
// rather than again for each: in the counting loop, which is bound by its
// vector operations, they are three of the thirty a step.
struct FirstLocusCodes {
    const ClassPlanes* planes = nullptr;
    int locus = -1;
    std::vector<uint64_t> masks;  // masks[code * words_per_plane + word]
};

// Makes `codes` those of `locus` in `planes`.
void set_first_locus(const ClassPlanes& planes, int locus, FirstLocusCodes& codes);

// The same, unless they already are: the pairs of a scan come in runs of
// one first locus. (`planes` must not have changed since they were set.)
inline void use_first_locus(const ClassPlanes& planes, int locus, FirstLocusCodes& codes) {
    if (codes.planes != &planes || codes.locus != locus) set_first_locus(planes, locus, codes);
}

inline const uint64_t* first_locus_mask(const FirstLocusCodes& codes, int code) {
    return codes.masks.data() + static_cast<size_t>(code) * static_cast<size_t>(codes.planes->words_per_plane);
}
