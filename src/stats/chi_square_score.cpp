/*
 * Sums squared gaps between expected and observed counts, scaled by the expected count, over both
 * classes, and turns such a sum into a p-value with GSL.
 */
#include "stats/chi_square_score.h"

#include <gsl/gsl_cdf.h>

double chi_square_score(const ContingencyTable& table, const int class_totals[2], int sample_count) {
    // Without samples every expected count would be 0/0: nothing to add.
    if (sample_count == 0) return 0.0;
    const double samples = static_cast<double>(sample_count);
    double statistic = 0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const double total = table.cell_totals[cell];
        // With class totals 60 and 40, a cell of 10 among 100 samples expects 6 and 4.
        const double expected0 = class_totals[0] * total / samples;
        const double expected1 = class_totals[1] * total / samples;
        // An empty class or cell expects 0 samples and is skipped, since dividing by it would give
        // no finite term.
        if (expected0 != 0) {
            const double d = expected0 - table.class_counts[0][cell];
            statistic += d * d / expected0;
        }
        if (expected1 != 0) {
            const double d = expected1 - table.class_counts[1][cell];
            statistic += d * d / expected1;
        }
    }
    return statistic;
}

double chi_square_p_value(double statistic) { return 1 - gsl_cdf_chisq_P(statistic, 8.0); }
