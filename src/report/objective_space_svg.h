#pragma once
// The objective space of the report: K2 against AIC, the front as a labelled
// staircase over a grey cloud of other pairs, the pairs that pass the screen
// marked, and scores that are not finite drawn in bands beyond the axes.

#include <string>
#include <vector>

#include "report/report_content.h"

// Round tick values (1, 2 or 5 times a power of ten apart) inside [lo, hi],
// about `target` of them; empty when the range is not finite.
std::vector<double> axis_ticks(double lo, double hi, int target);

// A label's box in drawing units: left, top, width, height.
struct LabelBox {
    double x, y, width, height;
};

struct LabelPlacement {
    bool placed;          // false: no free spot, the label is left out
    LabelBox box;
    bool right_of_point;  // the text starts after the point, else ends before it
};

// Places a label of `width` x `height` beside each point (in order), at the
// first of a fixed set of spots that overlaps no label placed before and lies
// inside `frame`; a label that fits nowhere is left out rather than drawn
// over another.
std::vector<LabelPlacement> place_labels(const std::vector<std::pair<double, double>>& points,
                                         const std::vector<double>& widths, double height, const LabelBox& frame);

// At most this many front points carry their names in the drawing; every
// point has a tooltip and a row in the table.
inline constexpr size_t MAX_FRONT_LABELS = 30;

// A <figure> with the inline SVG and its caption.
std::string render_objective_space(const ReportContent& content);
