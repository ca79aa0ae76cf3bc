#pragma once
// The loaded data set, in the layout that the scoring kernels read.
//
// Genotypes are stored locus-major as two bit planes per locus. Each sample's
// code is kept as the 2-bit value v = (code + 1) & 3, so that code 0 -> 1,
// 1 -> 2, 2 -> 3 and MISSING_GENOTYPE (3) -> 0. Plane 0 holds bit 0 of v and
// plane 1 bit 1. With this encoding a missing call and the padding bits past
// the last sample both read as v = 0 and drop out of every per-code mask
// without a branch, and the whole data set costs 2 bits per genotype.

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int MISSING_GENOTYPE = 3;

struct GenotypeData {
    int sample_count = 0;
    int locus_count = 0;
    int column_count = 0;                 // loci plus the class column
    std::vector<std::string> locus_names;  // column_count names, class column last
    // The map of a PLINK fileset or a VCF, one entry per locus: chromosome
    // and base-pair position. Both empty for a data file without one.
    std::vector<std::string> locus_chromosomes;
    std::vector<int64_t> locus_positions;
    int class_totals[2] = {0, 0};

    int words_per_locus = 0;               // (sample_count + 63) / 64
    // planes[(locus * 2 + bit) * words_per_locus + word]
    std::vector<uint64_t> planes;
    // Bit s set when sample s has class label 1; padding bits are 0.
    std::vector<uint64_t> class_plane;
    // Class label of each sample (0 or 1), in sample order.
    std::vector<uint8_t> classes;
};

inline int encode_genotype(int code) { return (code + 1) & 3; }
inline int decode_genotype(int v) { return (v + 3) & 3; }

inline const uint64_t* locus_plane(const GenotypeData& data, int locus, int bit) {
    return data.planes.data() +
           (static_cast<size_t>(locus) * 2 + bit) * static_cast<size_t>(data.words_per_locus);
}

// Genotype code (0..3) of one sample at one locus.
inline int genotype_code(const GenotypeData& data, int locus, int sample) {
    const int word = sample >> 6, bit = sample & 63;
    const int v = static_cast<int>((locus_plane(data, locus, 0)[word] >> bit) & 1) |
                  static_cast<int>(((locus_plane(data, locus, 1)[word] >> bit) & 1) << 1);
    return decode_genotype(v);
}

// Sizes every array for the given counts, all genotypes missing, no classes.
void allocate_genotype_data(GenotypeData& data, int locus_count, int sample_count);

// Stores one genotype code (0..3); the slot must still hold the missing code.
inline void set_genotype_code(GenotypeData& data, int locus, int sample, int code) {
    assert(code >= 0 && code <= MISSING_GENOTYPE);
    const int v = encode_genotype(code);
    const uint64_t mask = uint64_t{1} << (sample & 63);
    const size_t word = static_cast<size_t>(sample >> 6);
    if (v & 1) data.planes[(static_cast<size_t>(locus) * 2) * data.words_per_locus + word] |= mask;
    if (v & 2) data.planes[(static_cast<size_t>(locus) * 2 + 1) * data.words_per_locus + word] |= mask;
}

// Stores a sample's class label (0 or 1) and counts it in class_totals.
void set_class_label(GenotypeData& data, int sample, int label);

// Genotype calls with the missing code, over every locus and sample.
int64_t missing_call_count(const GenotypeData& data);

void release_genotype_data(GenotypeData& data);
