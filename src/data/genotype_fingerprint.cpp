/*
 * Reduces a data set, or its locus names, to one 64-bit value by passing words in a fixed order
 * through a shared mixing step.
 */
#include "data/genotype_fingerprint.h"

namespace {

struct Mixer {
    uint64_t h;
    void mix(uint64_t word) {
        // The multiply and shift after each xor make the result depend on the order of the words
        // as well as their values.
        h ^= word;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
};

}  // namespace

uint64_t genotype_fingerprint(const GenotypeData& data) {
    // The sample count goes into the upper half, so 3 loci by 5 samples starts from another state
    // than 5 loci by 3 samples.
    Mixer m{0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(data.locus_count) ^
            (static_cast<uint64_t>(data.sample_count) << 32)};
    for (uint64_t word : data.planes) m.mix(word);
    for (uint64_t word : data.class_plane) m.mix(word);
    return m.h;
}

uint64_t locus_names_fingerprint(const GenotypeData& data) {
    Mixer m{0x94D049BB133111EBull};
    for (const std::string& name : data.locus_names) {
        // The length first, so that names cannot run into each other.
        m.mix(name.size());
        for (unsigned char c : name) m.mix(c);
    }
    return m.h;
}
