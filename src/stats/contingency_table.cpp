/*
 * Counts a locus pair's samples per genotype cell as integers, through a kernel picked by CPU
 * features, then splits them by class into a table of doubles.
 */
#include "stats/contingency_table.h"

#include <cassert>

#include "stats/contingency_kernels.h"

CellCounts count_contingency_cells(const GenotypeData& data, Combination pair) {
    assert(pair.locus[0] >= 0 && pair.locus[0] < data.locus_count);
    assert(pair.locus[1] >= 0 && pair.locus[1] < data.locus_count);
    // Chosen on the first call only; later calls, from any thread, reuse it.
    static const CellCounter count_cells = cell_counter_for(cpu_features());
    CellCounts cells = {};
    count_cells(data, pair, cells.totals, cells.cases);
    return cells;
}

ContingencyTable contingency_table_of(const CellCounts& cells) {
    ContingencyTable table;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        // Totals cover both classes, so class 0 is the remainder: 10 samples with 4 cases give 6
        // and 4.
        table.class_counts[0][cell] = static_cast<double>(cells.totals[cell] - cells.cases[cell]);
        table.class_counts[1][cell] = static_cast<double>(cells.cases[cell]);
        table.cell_totals[cell] = static_cast<double>(cells.totals[cell]);
    }
    return table;
}

ContingencyTable build_contingency_table(const GenotypeData& data, Combination pair) {
    return contingency_table_of(count_contingency_cells(data, pair));
}
