#pragma once
#include "stats/contingency_table.h"

// Pearson's chi-square statistic with expected counts taken from the class
// totals of the whole data set (missing samples included).
double chi_square_score(const ContingencyTable& table, const int class_totals[2], int sample_count);

// 1 - lower tail of the chi-square distribution with 8 degrees of freedom.
double chi_square_p_value(double statistic);
