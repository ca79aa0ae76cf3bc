#include "stats/pair_count_scores.h"

#include <cassert>
#include <cmath>
#include <cstddef>

#include "stats/aic_saturated_bound.h"

PairCountScores score_pair_counts(const PairCountTables& tables, Combination pair, const CellCounts& cells,
                                  uint32_t joint[AIC_JOINT_CODES]) {
    const double* log_factorials = tables.log_factorials.values.data();
    const uint32_t* first = tables.margins.counts.data() + static_cast<size_t>(pair.locus[0]) * 8;
    const uint32_t* second = tables.margins.counts.data() + static_cast<size_t>(pair.locus[1]) * 8;

    // The called cells by class, and K2 over them in the cells' order.
    uint32_t called[2][CELL_COUNT];
    PairCountScores scores;
    double k2 = 0.0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const auto controls = static_cast<uint32_t>(cells.totals[cell] - cells.cases[cell]);
        const auto cases = static_cast<uint32_t>(cells.cases[cell]);
        assert(static_cast<size_t>(cells.totals[cell]) + 1 < tables.log_factorials.values.size());
        k2 = add_k2_cell(k2, log_factorials, controls, cases, static_cast<size_t>(cells.totals[cell]) + 1);
        called[0][cell] = controls;
        called[1][cell] = cases;
    }
    scores.k2 = std::fabs(k2);

    // The cells with a missing code, as joint_counts_from_table has them: a
    // code at one locus and the missing code at the other is the margin of
    // that code less its called cells; both missing is what is left of the
    // class. With `drop` they take no part.
    uint32_t row_missing[2][4] = {}, column_missing[2][4] = {}, both_missing[2] = {};
    uint64_t samples = 0;  // over every cell that takes part
    for (int y = 0; y < 2; ++y) {
        uint32_t in_called = 0;
        for (int cell = 0; cell < CELL_COUNT; ++cell) in_called += called[y][cell];
        if (tables.missing == AicMissing::drop) {
            samples += in_called;
            continue;
        }
        uint32_t half_missing = 0;
        for (int v = 1; v < 4; ++v) {
            const uint32_t row = called[y][(v - 1) * 3] + called[y][(v - 1) * 3 + 1] + called[y][(v - 1) * 3 + 2];
            const uint32_t column = called[y][v - 1] + called[y][3 + v - 1] + called[y][6 + v - 1];
            assert(first[v * 2 + y] >= row && second[v * 2 + y] >= column);
            row_missing[y][v] = first[v * 2 + y] - row;
            column_missing[y][v] = second[v * 2 + y] - column;
            half_missing += row_missing[y][v] + column_missing[y][v];
        }
        const auto total = static_cast<uint32_t>(tables.data.class_totals[y]);
        assert(total >= in_called + half_missing);
        both_missing[y] = total - in_called - half_missing;
        samples += total;
    }

    // The joint counts, cell v1 * 4 + v2 in order, and the saturated bound
    // over them in the same order as they are stored: nothing is read back.
    const auto cell_counts = [&](int v1, int v2, int y) {
        if (v1 == 0) return v2 == 0 ? both_missing[y] : column_missing[y][v2];
        if (v2 == 0) return row_missing[y][v1];
        return called[y][(v1 - 1) * 3 + v2 - 1];
    };
    for (int v1 = 0; v1 < 4; ++v1)
        for (int v2 = 0; v2 < 4; ++v2)
            for (int y = 0; y < 2; ++y) joint[(v1 * 4 + v2) * 2 + y] = cell_counts(v1, v2, y);
    scores.bounded = samples < tables.x_log_x.values.size();
    if (!scores.bounded) return scores;
    // The samples are an exact integer below the table's size, so the
    // double is the one that summing the counts one by one would give.
    SaturatedSums sums;
    for (int v1 = 0; v1 < 4; ++v1)
        for (int v2 = 0; v2 < 4; ++v2)
            add_saturated_cell(sums, tables.x_log_x.values.data(), cell_counts(v1, v2, 0), cell_counts(v1, v2, 1));
    scores.saturated_bound = saturated_bound_of(sums, static_cast<double>(samples));
    return scores;
}
