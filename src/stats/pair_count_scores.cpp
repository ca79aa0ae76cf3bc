#include "stats/pair_count_scores.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "stats/aic_saturated_bound.h"

namespace {

// A cell's two counts, controls in the low half and cases in the high one,
// as the joint counts lay them out. Each half is a count of samples, below
// 2^31, and every sum and difference taken here is of counts whose result
// is a count again, never negative (joint_counts_from_table checks the same
// inequalities): so no carry or borrow crosses between the halves, and one
// 64-bit addition or subtraction is those of both classes.
inline uint64_t cell_pair(uint64_t controls, uint64_t cases) { return controls | cases << 32; }
inline uint32_t controls_of(uint64_t pair) { return static_cast<uint32_t>(pair); }
inline uint32_t cases_of(uint64_t pair) { return static_cast<uint32_t>(pair >> 32); }

// Cell c's joint counts, both classes with one store where the low half
// comes first in memory. Each is stored from the register it was computed
// in: a copy of the cells in one block would read them back from the stack
// wider than they were written there, which no store can forward.
inline void store_cell(uint32_t joint[AIC_JOINT_CODES], int c, uint64_t pair) {
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        std::memcpy(joint + 2 * c, &pair, sizeof pair);
    } else {
        joint[2 * c] = controls_of(pair);
        joint[2 * c + 1] = cases_of(pair);
    }
}

}  // namespace

PairCountScores score_pair_counts(const PairCountTables& tables, Combination pair, const CellCounts& cells,
                                  uint32_t joint[AIC_JOINT_CODES]) {
    static_assert(AIC_JOINT_CODES == 2 * AIC_CELLS, "two classes a cell");
    const double* log_factorials = tables.log_factorials.values.data();
    const uint32_t* first = tables.margins.counts.data() + static_cast<size_t>(pair.locus[0]) * 8;
    const uint32_t* second = tables.margins.counts.data() + static_cast<size_t>(pair.locus[1]) * 8;
    const long long* totals = cells.totals;
    const long long* cases = cells.cases;

    // K2 over the called cells in their order.
    PairCountScores scores;
    double k2 = 0.0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        assert(static_cast<size_t>(totals[cell]) + 1 < tables.log_factorials.values.size());
        k2 = add_k2_cell(k2, log_factorials, static_cast<size_t>(totals[cell] - cases[cell]),
                         static_cast<size_t>(cases[cell]), static_cast<size_t>(totals[cell]) + 1);
    }
    scores.k2 = std::fabs(k2);

    // The joint counts, both classes of a cell at once, as
    // joint_counts_from_table has them: the called cells are the table's; a
    // code at one locus and the missing code at the other is the margin of
    // that code less its called cells; both missing is what is left of the
    // class. With `drop` the cells with a missing code take no part.
    uint64_t cell[AIC_CELLS];
    const auto set_cell = [&](int c, uint64_t pair) {
        cell[c] = pair;
        store_cell(joint, c, pair);
    };
    uint64_t samples;  // over every cell that takes part
    uint64_t called = 0;  // both halves
    for (int g1 = 0; g1 < 3; ++g1)
        for (int g2 = 0; g2 < 3; ++g2) {
            const auto all = static_cast<uint64_t>(totals[g1 * 3 + g2]);
            const auto in_cases = static_cast<uint64_t>(cases[g1 * 3 + g2]);
            set_cell((g1 + 1) * 4 + g2 + 1, cell_pair(all - in_cases, in_cases));
            called += cell[(g1 + 1) * 4 + g2 + 1];
        }
    if (tables.missing == AicMissing::drop) {
        for (const int c : {0, 1, 2, 3, 4, 8, 12}) set_cell(c, 0);
        samples = uint64_t{controls_of(called)} + cases_of(called);
    } else {
        uint64_t half_missing = 0;
        for (int v = 1; v < 4; ++v) {
            const uint64_t row = cell[v * 4 + 1] + cell[v * 4 + 2] + cell[v * 4 + 3];
            const uint64_t column = cell[4 + v] + cell[8 + v] + cell[12 + v];
            assert(first[v * 2] >= controls_of(row) && first[v * 2 + 1] >= cases_of(row));
            assert(second[v * 2] >= controls_of(column) && second[v * 2 + 1] >= cases_of(column));
            set_cell(v * 4, cell_pair(first[v * 2], first[v * 2 + 1]) - row);
            set_cell(v, cell_pair(second[v * 2], second[v * 2 + 1]) - column);
            half_missing += cell[v * 4] + cell[v];
        }
        const auto control_total = static_cast<uint64_t>(tables.data.class_totals[0]);
        const auto case_total = static_cast<uint64_t>(tables.data.class_totals[1]);
        assert(control_total >= uint64_t{controls_of(called)} + controls_of(half_missing));
        assert(case_total >= uint64_t{cases_of(called)} + cases_of(half_missing));
        set_cell(0, cell_pair(control_total, case_total) - called - half_missing);
        samples = control_total + case_total;
    }

    scores.bounded = samples < tables.x_log_x.values.size();
    if (!scores.bounded) return scores;
    // The samples are an exact integer below the table's size, so the
    // double is the one that summing the counts one by one would give.
    SaturatedSums sums;
    for (int c = 0; c < AIC_CELLS; ++c)
        add_saturated_cell(sums, tables.x_log_x.values.data(), controls_of(cell[c]), cases_of(cell[c]));
    scores.saturated_bound = saturated_bound_of(sums, static_cast<double>(samples));
    return scores;
}
