/*
 * Fills the 3 x 3 cell counts of a pair of loci, for all samples and for the cases, by the cheaper
 * route its margins allow. If both loci are called in every sample, a kernel takes four nested
 * counts and the remaining cells follow by subtraction; otherwise the cells themselves are
 * counted. Either route can read the sample-order planes or the class-ordered ones, where the
 * first locus's masks carry over from pair to pair.
 */
#include "stats/contingency_complete.h"

#include <cassert>

#include "stats/class_counting_kernels.h"
#include "stats/contingency_kernels.h"

bool locus_has_every_call(const GenotypeData& data, const LocusMargins& margins, int locus) {
    const uint32_t* m = margins.counts.data() + static_cast<size_t>(locus) * 8;
    int64_t called = 0;
    // Stored value 0 is a missing call, so the sum starts at 1; widening the first term keeps the
    // addition out of 32 bits.
    for (int v = 1; v < 4; ++v) called += int64_t{m[v * 2]} + m[v * 2 + 1];
    return called == data.sample_count;
}

namespace {

// The table of a pair of complete loci from its nested counts
// (contingency_kernels.h), all samples then the cases.
void cells_from_nested(const LocusMargins& margins, Combination pair, const long long nested[2][NESTED_COUNTS],
                       CellCounts& cells) {
    const uint32_t* first = margins.counts.data() + static_cast<size_t>(pair.locus[0]) * 8;
    const uint32_t* second = margins.counts.data() + static_cast<size_t>(pair.locus[1]) * 8;
    for (int k = 0; k < 2; ++k) {
        // Samples with code g at a locus: its margin of the stored value
        // g + 1, both classes or the cases alone.
        const auto row = [&](int g) { return k ? first[(g + 1) * 2 + 1] : first[(g + 1) * 2] + first[(g + 1) * 2 + 1]; };
        const auto column = [&](int g) {
            return k ? second[(g + 1) * 2 + 1] : second[(g + 1) * 2] + second[(g + 1) * 2 + 1];
        };
        const long long at_least_both = nested[k][0], at_least_two = nested[k][1], two_at_least = nested[k][2],
                        two_two = nested[k][3];
        long long* t = k ? cells.cases : cells.totals;  // cell 3 g1 + g2
        // Inclusion-exclusion: nested counts 5, 2, 3, 1 give cells (2,2) = 1, (2,1) = 3 - 1 = 2,
        // (1,2) = 2 - 1 = 1 and (1,1) = 5 - 2 - 3 + 1 = 1.
        t[2 * 3 + 2] = two_two;
        t[2 * 3 + 1] = two_at_least - two_two;
        t[1 * 3 + 2] = at_least_two - two_two;
        t[1 * 3 + 1] = at_least_both - at_least_two - two_at_least + two_two;
        // Needs the four cells above; cell 0 comes last because it subtracts two cells filled
        // here.
        for (int g = 1; g < 3; ++g) {
            t[g * 3 + 0] = row(g) - t[g * 3 + 1] - t[g * 3 + 2];
            t[0 * 3 + g] = column(g) - t[1 * 3 + g] - t[2 * 3 + g];
        }
        t[0] = row(0) - t[0 * 3 + 1] - t[0 * 3 + 2];
    }
}

bool both_loci_have_every_call(const GenotypeData& data, const LocusMargins& margins, Combination pair) {
    return locus_has_every_call(data, margins, pair.locus[0]) && locus_has_every_call(data, margins, pair.locus[1]);
}

}  // namespace

CellCounts count_complete_cells(const GenotypeData& data, const LocusMargins& margins, Combination pair) {
    // A sample missing at one locus only would still be in the other's margin, and the subtraction
    // would put it in a code 0 cell.
    assert(both_loci_have_every_call(data, margins, pair));
    static const NestedCounter count_nested = nested_counter_for(cpu_features());
    // Zeroed because these kernels add to what the arrays hold.
    long long nested[2][NESTED_COUNTS] = {};  // all samples, then the cases
    count_nested(data, pair, nested[0], nested[1]);
    CellCounts cells;
    cells_from_nested(margins, pair, nested, cells);
    return cells;
}

ContingencyTable build_complete_contingency_table(const GenotypeData& data, const LocusMargins& margins,
                                                  Combination pair) {
    return contingency_table_of(count_complete_cells(data, margins, pair));
}

CellCounts count_pair_cells(const GenotypeData& data, const LocusMargins& margins, Combination pair) {
    return both_loci_have_every_call(data, margins, pair) ? count_complete_cells(data, margins, pair)
                                                          : count_contingency_cells(data, pair);
}

CellCounts count_pair_cells(const GenotypeData& data, const LocusMargins& margins, const ClassPlanes& planes,
                            FirstLocusCodes& first, Combination pair) {
    assert(pair.locus[0] >= 0 && pair.locus[0] < data.locus_count);
    assert(pair.locus[1] >= 0 && pair.locus[1] < data.locus_count);
    // Must precede either kernel, which takes the first locus from `first` and is passed only the
    // second's index.
    use_first_locus(planes, pair.locus[0], first);
    // One object, written in place, returned without a copy.
    CellCounts cells;
    if (both_loci_have_every_call(data, margins, pair)) {
        static const ClassNestedCounter count_nested = class_nested_counter_for(cpu_features());
        // Left unset: the class-order kernels overwrite the arrays.
        long long nested[2][NESTED_COUNTS];  // all samples, then the cases
        count_nested(planes, first, pair.locus[1], nested[0], nested[1]);
        cells_from_nested(margins, pair, nested, cells);
    } else {
        static const ClassCellCounter count_cells = class_cell_counter_for(cpu_features());
        count_cells(planes, first, pair.locus[1], cells.totals, cells.cases);
    }
    return cells;
}
