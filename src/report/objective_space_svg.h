#pragma once
// The objective space of the report: K2 against AIC, the front as a labelled
// staircase over a grey cloud of other pairs, the pairs that pass the screen
// marked, a line at the AIC of no association, and the scores that lie
// beyond the axes (far off, infinite, NaN) drawn in bands at the edges with
// their counts.

#include <string>
#include <vector>

#include "report/label_layout.h"
#include "report/plot_axis.h"
#include "report/report_content.h"

// At most this many front points carry their names in the drawing; every
// point drawn has a tooltip and a row in the table.
inline constexpr size_t MAX_FRONT_LABELS = 30;

// Names of front pairs listed beside the plot for each band, at most.
inline constexpr size_t MAX_BAND_NAMES = 12;

// The largest AIC that a logistic fit of the pair model (four parameters)
// can have once it has reached its maximum: the null model's plus 6. A larger
// one is a fit that diverged. Infinite when the null model's is not known.
double largest_fitted_aic(double null_aic);

// A <figure> with the inline SVG and its caption. `shown` are the indices
// into content.front of the pairs drawn with names (select_shown_front); the
// other front pairs are drawn as dots.
std::string render_objective_space(const ReportContent& content, const std::vector<size_t>& shown);
