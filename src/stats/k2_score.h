#pragma once
#include <cstddef>
#include <vector>

#include "stats/contingency_table.h"

// ln(n!) as ln 1 + ln 2 + ... + ln n summed anew in ascending order. A negative
// argument prints the "Illegal n" line and gives 0.0.
double log_factorial(double n);

// Entry n holds exactly what log_factorial(n) returns: each entry adds ln n to
// the previous one, the same ascending sum.
struct LogFactorialTable {
    std::vector<double> values;
};
LogFactorialTable make_log_factorial_table(int max_n);

// One cell's step of the K2 sum, in the one order every K2 here takes:
// ln(controls!) added to the sum, then ln(cases!), then ln((total + 1)!)
// taken away, total the cell's samples.
inline double add_k2_cell(double sum, const double* log_factorials, size_t controls, size_t cases,
                          size_t total_plus_one) {
    return ((log_factorials[controls] + sum) + log_factorials[cases]) - log_factorials[total_plus_one];
}

// K2 score of a table, smaller is better. The table must cover sample_count + 1.
double k2_score(const ContingencyTable& table, const LogFactorialTable& log_factorials);

// The same score from the integer counts, without taking them as doubles
// and back: the same steps on the same entries, so the same bits.
double k2_score(const CellCounts& cells, const LogFactorialTable& log_factorials);
