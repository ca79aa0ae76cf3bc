#pragma once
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

// K2 score of a table, smaller is better. The table must cover sample_count + 1.
double k2_score(const ContingencyTable& table, const LogFactorialTable& log_factorials);
