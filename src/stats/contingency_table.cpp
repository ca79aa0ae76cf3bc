/*
 * Builds the nine-cell table of any pair, with or without missing calls, by running a counting
 * kernel and splitting its totals by class.
 */
#include "stats/contingency_table.h"

#include <cassert>

#include "stats/contingency_kernels.h"

ContingencyTable build_contingency_table(const GenotypeData& data, Combination pair) {
    assert(pair.locus[0] >= 0 && pair.locus[0] < data.locus_count);
    assert(pair.locus[1] >= 0 && pair.locus[1] < data.locus_count);
    // Chosen once, at the first call; the language makes this initialization thread-safe.
    static const CellCounter count_cells = cell_counter_for(cpu_features());
    // Zeroed because the kernels add to these arrays.
    long long totals[CELL_COUNT] = {}, case_counts[CELL_COUNT] = {};
    count_cells(data, pair, totals, case_counts);

    ContingencyTable table;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        // The kernels count all samples and cases only, so controls are the difference.
        table.class_counts[0][cell] = static_cast<double>(totals[cell] - case_counts[cell]);
        table.class_counts[1][cell] = static_cast<double>(case_counts[cell]);
        table.cell_totals[cell] = static_cast<double>(totals[cell]);
    }
    return table;
}
