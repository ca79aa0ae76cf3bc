#pragma once
// The span of a plot's axis: what it must show, and where the bulk of the
// values lies, so that a few far-off values do not squeeze everything else
// into a line.

#include <vector>

// Round tick values (1, 2 or 5 times a power of ten apart) inside [lo, hi],
// about `target` of them; empty when the range is not finite.
std::vector<double> axis_ticks(double lo, double hi, int target);

struct AxisSpan {
    double lo = 0.0, hi = 1.0;
};

// The finite span of an axis, padded by a twentieth on each side: it holds
// every finite value of `anchors` and `included` not above `ceiling`, and the
// values of `bulk` not above `ceiling` that lie within the fences of the
// bulk: its 1st and 99th percentiles widened by their distance on each side.
// Values outside the span are drawn at its edges. A ceiling above which lie
// all values of `anchors` and `bulk` is not applied. [0, 1] when no value
// counts.
AxisSpan axis_span(const std::vector<double>& anchors, const std::vector<double>& bulk, double ceiling,
                   const std::vector<double>& included = {});
