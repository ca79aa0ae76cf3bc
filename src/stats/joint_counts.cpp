/*
 * Counts how often each called value occurs per locus and class, then completes a pair's 32 joint
 * counts by subtraction instead of a second walk over the samples. make_locus_margins reads the
 * bit planes word by word, once for the whole data set; joint_counts_from_table then combines
 * those margins with the pair's contingency table and the class totals. All three must describe
 * the same samples, because each count with a missing code is a difference between them.
 */
#include "stats/joint_counts.h"

#include <cassert>

#include "base/genotype_planes.h"

LocusMargins make_locus_margins(const GenotypeData& data) {
    LocusMargins margins;
    margins.counts.assign(static_cast<size_t>(data.locus_count) * 8, 0);
    const uint64_t* cases = data.class_plane.data();
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const uint64_t* lo = locus_plane(data, locus, 0);
        const uint64_t* hi = locus_plane(data, locus, 1);
        uint32_t* out = margins.counts.data() + static_cast<size_t>(locus) * 8;
        for (int w = 0; w < data.words_per_locus; ++w) {
            // Value 0 (missing calls and padding) is not counted.
            uint64_t masks[4];
            value_masks(lo[w], hi[w], masks);
            for (int v = 1; v < 4; ++v) {
                const uint32_t all = static_cast<uint32_t>(__builtin_popcountll(masks[v]));
                // The rest of the value's samples belong to class 0, so the one class plane serves
                // both classes.
                const uint32_t in_cases = static_cast<uint32_t>(__builtin_popcountll(masks[v] & cases[w]));
                out[v * 2] += all - in_cases;
                out[v * 2 + 1] += in_cases;
            }
        }
    }
    return margins;
}

void joint_counts_from_table(const GenotypeData& data, const LocusMargins& margins, Combination pair,
                             const ContingencyTable& table, uint32_t counts[AIC_JOINT_CODES]) {
    const uint32_t* first = margins.counts.data() + static_cast<size_t>(pair.locus[0]) * 8;
    const uint32_t* second = margins.counts.data() + static_cast<size_t>(pair.locus[1]) * 8;
    for (int y = 0; y < 2; ++y) {
        // Codes g1, g2 in 0..2 are the stored values g + 1.
        uint32_t called = 0;
        for (int v1 = 0; v1 < 4; ++v1)
            for (int v2 = 0; v2 < 4; ++v2) counts[(v1 * 4 + v2) * 2 + y] = 0;
        for (int g1 = 0; g1 < 3; ++g1)
            for (int g2 = 0; g2 < 3; ++g2) {
                const auto n = static_cast<uint32_t>(table.class_counts[y][g1 * 3 + g2]);
                // For example, g1 = 2, g2 = 0 in class 1 goes to entry ((3 * 4) + 1) * 2 + 1 = 27.
                counts[((g1 + 1) * 4 + g2 + 1) * 2 + y] = n;
                called += n;
            }
        // A code at one locus and the missing code at the other: the margin
        // of that code less its called cells.
        uint32_t half_missing = 0;
        for (int v = 1; v < 4; ++v) {
            uint32_t row = 0, column = 0;
            for (int u = 1; u < 4; ++u) {
                row += counts[(v * 4 + u) * 2 + y];
                column += counts[(u * 4 + v) * 2 + y];
            }
            // The counts are unsigned, so a margin smaller than its called cells would wrap to a
            // huge number. With a margin of 50 and called cells 20, 15 and 10, the missing cell
            // gets 5.
            assert(first[v * 2 + y] >= row && second[v * 2 + y] >= column);
            counts[(v * 4 + 0) * 2 + y] = first[v * 2 + y] - row;
            counts[(0 * 4 + v) * 2 + y] = second[v * 2 + y] - column;
            half_missing += counts[(v * 4 + 0) * 2 + y] + counts[(0 * 4 + v) * 2 + y];
        }
        const auto total = static_cast<uint32_t>(data.class_totals[y]);
        assert(total >= called + half_missing);
        // What remains is missing at both loci: of 100 samples, 90 called and 7 half missing leave
        // 3.
        counts[0 * 2 + y] = total - called - half_missing;
    }
}
