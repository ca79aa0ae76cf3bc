/*
 * Enforces single-copy rules on stored genotype calls and counts a locus's alleles with single
 * copies weighed once. The work goes a 64-sample word at a time: code_masks splits the two planes
 * into one mask per genotype code, and single_copy_word picks the samples that carry one copy.
 * apply_ploidy_rules edits the planes in place and must come before locus_alleles, whose
 * arithmetic relies on no heterozygous single-copy call being left.
 */
#include "data/ploidy_rules.h"

#include <algorithm>
#include <cmath>

#include "base/genotype_planes.h"
#include "data/chromosome_kind.h"

namespace {

// Without a map each locus is taken as an autosome, so locus_alleles counts two alleles per call.
ChromosomeKind kind_of_locus(const GenotypeData& data, int locus) {
    return data.locus_chromosomes.empty() ? ChromosomeKind::autosome
                                          : chromosome_kind(data.locus_chromosomes[static_cast<size_t>(locus)]);
}

// An empty plane means no known male: X is then diploid for everyone, and a Y locus loses all its
// calls.
uint64_t male_word(const GenotypeData& data, int word) {
    return data.male_plane.empty() ? 0 : data.male_plane[static_cast<size_t>(word)];
}

// The samples of a word that carry one copy of the locus's chromosome.
uint64_t single_copy_word(const GenotypeData& data, ChromosomeKind kind, int word) {
    switch (kind) {
        case ChromosomeKind::x:
        case ChromosomeKind::y: return male_word(data, word);
        case ChromosomeKind::mt: return sample_bits(data.sample_count, word);
        case ChromosomeKind::autosome:
        // locus_alleles comes here for autosomes too; the empty mask turns its formulas into plain
        // diploid counts.
        case ChromosomeKind::xy: return 0;
    }
    return 0;
}

// Rows lie locus by locus, bit 0 before bit 1: with 4 words per locus, locus 3's bit 1 starts at
// word (3 * 2 + 1) * 4 = 28.
uint64_t* plane_row(GenotypeData& data, int locus, int bit) {
    return data.planes.data() + (static_cast<size_t>(locus) * 2 + bit) * static_cast<size_t>(data.words_per_locus);
}

}  // namespace

PloidyCounts apply_ploidy_rules(GenotypeData& data) {
    PloidyCounts counts;
    if (data.locus_chromosomes.empty()) return counts;
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const ChromosomeKind kind = kind_of_locus(data, locus);
        if (!may_be_haploid(kind)) continue;
        uint64_t* p0 = plane_row(data, locus, 0);
        uint64_t* p1 = plane_row(data, locus, 1);
        for (int w = 0; w < data.words_per_locus; ++w) {
            uint64_t masks[3];
            code_masks(p0[w], p1[w], masks);
            uint64_t clear = masks[1] & single_copy_word(data, kind, w);
            if (kind == ChromosomeKind::x) {
                counts.male_x_heterozygous += __builtin_popcountll(clear);
            } else {
                // Y also loses every call, homozygous or not, of samples not known male. Calls
                // already missing are in none of the three masks, so they are not counted.
                if (kind == ChromosomeKind::y) clear |= (masks[0] | masks[1] | masks[2]) & ~male_word(data, w);
                counts.y_mt_set_missing += __builtin_popcountll(clear);
            }
            // Both bits clear is the missing value.
            p0[w] &= ~clear;
            p1[w] &= ~clear;
        }
    }
    return counts;
}

LocusAlleles locus_alleles(const GenotypeData& data, int locus) {
    const ChromosomeKind kind = kind_of_locus(data, locus);
    const uint64_t* p0 = locus_plane(data, locus, 0);
    const uint64_t* p1 = locus_plane(data, locus, 1);
    LocusAlleles alleles;
    for (int w = 0; w < data.words_per_locus; ++w) {
        uint64_t masks[3];
        code_masks(p0[w], p1[w], masks);
        const uint64_t single = single_copy_word(data, kind, w);
        const int64_t calls = __builtin_popcountll(masks[0] | masks[1] | masks[2]);
        const int64_t single_calls = __builtin_popcountll((masks[0] | masks[1] | masks[2]) & single);
        // A single copy's call is 0 or 2 (the rules set a heterozygous one
        // missing) and holds one allele.
        alleles.total += 2 * calls - single_calls;
        // On X, a male of code 2 and two females of codes 1 and 0 give 1 + 2 - 1 = 2 copies out of
        // 2 * 3 - 1 = 5 alleles.
        alleles.copies += __builtin_popcountll(masks[1]) + 2 * __builtin_popcountll(masks[2]) -
                          __builtin_popcountll(masks[2] & single);
    }
    return alleles;
}

double minor_allele_frequency(const LocusAlleles& alleles) {
    if (alleles.total == 0) return std::nan("");
    // The counted allele may be the commoner one: 7 copies of 10 alleles leave 3 of the other, so
    // the result is 0.3.
    const int64_t minor = std::min(alleles.copies, alleles.total - alleles.copies);
    return static_cast<double>(minor) / static_cast<double>(alleles.total);
}
