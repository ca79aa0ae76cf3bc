/*
 * Scores a genotype-by-class table by a sum of log factorials, read from a table built beforehand
 * so that scoring itself takes no logarithm. Both k2_score overloads walk the cells in the same
 * order through add_k2_cell and differ only in the type of the counts. Floating-point sums depend
 * on their order, so a change to one loop has to be made in the other for the scores to stay equal
 * to the bit.
 */
#include "stats/k2_score.h"

#include <cassert>
#include <cmath>
#include <iostream>

double log_factorial(double n) {
    if (n < 0) {
        std::cout << "Illegal n, n should be a non-negative number." << std::endl;
        return 0.0;
    }
    if (n == 0) return 0.0;
    double sum = 0.0;
    // The bound takes in b = n: for n = 3 the sum is ln 1 + ln 2 + ln 3, about 1.79.
    for (double b = 1.0; b < n + 1.0; b += 1.0) sum = std::log(b) + sum;
    return sum;
}

LogFactorialTable make_log_factorial_table(int max_n) {
    LogFactorialTable table;
    table.values.resize(static_cast<size_t>(max_n) + 1);
    table.values[0] = 0.0;
    // The same ascending sum as log_factorial: entry n is ln n added to entry n - 1.
    for (int n = 1; n <= max_n; ++n) table.values[n] = std::log(static_cast<double>(n)) + table.values[n - 1];
    return table;
}

double k2_score(const ContingencyTable& table, const LogFactorialTable& log_factorials) {
    const double* lf = log_factorials.values.data();
    double sum = 0.0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const auto x = static_cast<size_t>(table.class_counts[0][cell]);
        const auto y = static_cast<size_t>(table.class_counts[1][cell]);
        // With 3 controls and 1 case n is 5, and the cell adds ln 3! + ln 1! - ln 5!, about 1.79 +
        // 0 - 4.79 = -3.00; an empty cell adds 0.
        const auto n = static_cast<size_t>(table.cell_totals[cell] + 1.0);
        assert(n < log_factorials.values.size());
        sum = add_k2_cell(sum, lf, x, y, n);
    }
    return std::fabs(sum);
}

double k2_score(const CellCounts& cells, const LogFactorialTable& log_factorials) {
    const double* lf = log_factorials.values.data();
    double sum = 0.0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const auto x = static_cast<size_t>(cells.totals[cell] - cells.cases[cell]);
        const auto y = static_cast<size_t>(cells.cases[cell]);
        const auto n = static_cast<size_t>(cells.totals[cell] + 1);
        assert(n < log_factorials.values.size());
        sum = add_k2_cell(sum, lf, x, y, n);
    }
    return std::fabs(sum);
}
