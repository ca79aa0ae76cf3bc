/*
 * Decides which loci pass the missing-call and allele-frequency thresholds, and compacts a data
 * set to a chosen set of loci. loci_passing only reads the data and returns one flag per locus;
 * keep_loci moves the marked loci forward in place and accepts flags set for any reason. Flags are
 * matched by locus index, so they are valid only until the loci are next compacted.
 */
#include "data/locus_filter.h"

#include <algorithm>
#include <cstring>

#include "base/genotype_planes.h"
#include "data/ploidy_rules.h"

namespace {

struct CallCounts {
    int64_t codes[3] = {0, 0, 0};  // samples with code 0, 1, 2
    int64_t called() const { return codes[0] + codes[1] + codes[2]; }
};

// Padding bits need no masking: they read as the missing value, and masks are taken for codes 0 to
// 2 only. The sample count less called() is therefore the number of missing calls.
CallCounts count_calls(const GenotypeData& data, int locus) {
    const uint64_t* p0 = locus_plane(data, locus, 0);
    const uint64_t* p1 = locus_plane(data, locus, 1);
    CallCounts counts;
    for (int w = 0; w < data.words_per_locus; ++w) {
        uint64_t masks[3];
        code_masks(p0[w], p1[w], masks);
        for (int code = 0; code < 3; ++code) counts.codes[code] += __builtin_popcountll(masks[code]);
    }
    return counts;
}

}  // namespace

std::vector<bool> loci_passing(const GenotypeData& data, const LocusFilterSettings& settings,
                               LocusFilterCounts& counts) {
    counts = LocusFilterCounts{};
    std::vector<bool> keep(static_cast<size_t>(data.locus_count), true);
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const CallCounts calls = count_calls(data, locus);
        const int64_t called = calls.called();
        // Both shares are single correctly rounded divisions of exact counts,
        // so a share that equals a decimal setting (10 of 200 against 0.05)
        // is the same double as the setting and counts as kept.
        if (settings.geno && data.sample_count > 0) {
            const double missing = static_cast<double>(data.sample_count - called) / data.sample_count;
            // With 200 samples and 189 called, 11 / 200 = 0.055 fails a geno of 0.05. The
            // `continue` keeps a locus that fails here out of by_maf.
            if (!(missing <= *settings.geno)) {
                keep[locus] = false;
                ++counts.by_geno;
                continue;
            }
        }
        if (settings.maf) {
            // A male's X counts one allele (data/ploidy_rules.h).
            const LocusAlleles alleles = locus_alleles(data, locus);
            // The total is tested first because a locus without a counted allele has no frequency;
            // it is left out even when maf is 0.
            if (alleles.total == 0 || !(minor_allele_frequency(alleles) >= *settings.maf)) {
                keep[locus] = false;
                ++counts.by_maf;
                continue;
            }
        }
        ++counts.kept;
    }
    return keep;
}

// One forward pass in which `kept` never exceeds `locus`, so a move overwrites only a row that was
// dropped or already moved. With flags 0, 1, 1, locus 1 goes to slot 0 and locus 2 to slot 1.
// `keep` must have an entry for each locus.
void keep_loci(GenotypeData& data, const std::vector<bool>& keep) {
    const size_t row = 2 * static_cast<size_t>(data.words_per_locus);
    const bool mapped = !data.locus_positions.empty();
    int kept = 0;
    for (int locus = 0; locus < data.locus_count; ++locus) {
        if (!keep[locus]) continue;
        if (kept != locus) {
            std::memmove(data.planes.data() + kept * row, data.planes.data() + locus * row, row * sizeof(uint64_t));
            data.locus_names[kept] = std::move(data.locus_names[locus]);
            if (mapped) {
                data.locus_chromosomes[kept] = std::move(data.locus_chromosomes[locus]);
                data.locus_positions[kept] = data.locus_positions[locus];
            }
        }
        ++kept;
    }
    // Leaves early when nothing was dropped; the class name below would otherwise be moved onto
    // itself.
    if (kept == data.locus_count) return;
    if (mapped) {
        data.locus_chromosomes.resize(static_cast<size_t>(kept));
        data.locus_positions.resize(static_cast<size_t>(kept));
    }
    // The class column's name sits just past the last locus, so it has to move down before the
    // resize cuts it off and before locus_count changes.
    data.locus_names[kept] = std::move(data.locus_names[data.locus_count]);
    data.locus_names.resize(static_cast<size_t>(kept) + 1);
    data.planes.resize(static_cast<size_t>(kept) * row);
    data.locus_count = kept;
    data.column_count = kept + 1;
}
