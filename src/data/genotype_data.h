#pragma once
// The loaded data set, in the layout that the scoring kernels read.
//
// Genotypes are stored locus-major as two bit planes per locus, in the
// encoding of base/genotype_planes.h: the whole data set costs 2 bits per
// genotype.

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "base/genotype_planes.h"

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
    // The samples' IDs, in sample order, for matching rows of a covariate
    // file: a .fam's FID and IID; a VCF's sample names as IIDs, with empty
    // FIDs (PLINK gives a VCF sample the FID 0 or its own name, as its flags
    // say). Both empty for a data file without IDs (a CSV table).
    std::vector<std::string> sample_family_ids;
    std::vector<std::string> sample_ids;

    int words_per_locus = 0;               // (sample_count + 63) / 64
    // planes[(locus * 2 + bit) * words_per_locus + word]
    std::vector<uint64_t> planes;
    // Bit s set when sample s has class label 1; padding bits are 0.
    std::vector<uint64_t> class_plane;
    // Class label of each sample (0 or 1), in sample order.
    std::vector<uint8_t> classes;
    // Bit s set when sample s is known to be male (a .fam's sex, a phenotype
    // file's sex column, or a VCF's haploid call on X); empty when the data
    // file tells no sex. A male's calls on X (outside XY) and Y count one
    // allele (data/ploidy_rules.h).
    std::vector<uint64_t> male_plane;
};

inline bool is_male(const GenotypeData& data, int sample) {
    return !data.male_plane.empty() && (data.male_plane[sample >> 6] >> (sample & 63) & 1);
}

// Marks sample s male, sizing male_plane on the first.
void set_male(GenotypeData& data, int sample);

inline const uint64_t* locus_plane(const GenotypeData& data, int locus, int bit) {
    return data.planes.data() +
           (static_cast<size_t>(locus) * 2 + bit) * static_cast<size_t>(data.words_per_locus);
}

// Genotype code (0..3) of one sample at one locus.
inline int genotype_code(const GenotypeData& data, int locus, int sample) {
    const int word = sample >> 6;
    return decode_genotype(stored_value_at(locus_plane(data, locus, 0)[word], locus_plane(data, locus, 1)[word], sample & 63));
}

// Sizes every array for the given counts, all genotypes missing, no classes.
void allocate_genotype_data(GenotypeData& data, int locus_count, int sample_count);

// Stores one genotype code (0..3); the slot must still hold the missing code.
inline void set_genotype_code(GenotypeData& data, int locus, int sample, int code) {
    assert(code >= 0 && code <= MISSING_GENOTYPE);
    const size_t word = static_cast<size_t>(sample >> 6);
    add_stored_value(static_cast<uint64_t>(encode_genotype(code)), sample & 63,
                     data.planes[(static_cast<size_t>(locus) * 2) * data.words_per_locus + word],
                     data.planes[(static_cast<size_t>(locus) * 2 + 1) * data.words_per_locus + word]);
}

// Stores a sample's class label (0 or 1) and counts it in class_totals.
void set_class_label(GenotypeData& data, int sample, int label);

// Genotype calls with the missing code, over every locus and sample.
int64_t missing_call_count(const GenotypeData& data);

void release_genotype_data(GenotypeData& data);
