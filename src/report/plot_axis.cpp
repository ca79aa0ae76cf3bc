/*
 * Chooses the range of a plot axis and the round tick values inside a range. The span grows from
 * running bounds: anchors and included values widen it first, then those bulk values that lie near
 * the bulk's own percentiles. Padding comes last, once the bounds are settled.
 */
#include "report/plot_axis.h"

#include <algorithm>
#include <cmath>

std::vector<double> axis_ticks(double lo, double hi, int target) {
    std::vector<double> ticks;
    const double span = hi - lo;
    if (!std::isfinite(span) || !(span > 0.0) || target < 1) return ticks;
    const double rough = span / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / magnitude;
    // For 0 to 100 with target 6, rough is 16.7 and residual 1.67, so the step is 20 and the ticks
    // are 0, 20, ... 100.
    const double step = (residual < 1.5 ? 1.0 : residual < 3.0 ? 2.0 : residual < 7.0 ? 5.0 : 10.0) * magnitude;
    const double first = std::ceil(lo / step);
    // The step is at least two thirds of rough, so the cap on k is only a backstop.
    for (int k = 0; k <= 4 * target + 2; ++k) {
        const double t = (first + k) * step;
        if (t > hi + step * 1e-9) break;
        // A tick that rounds to zero is zero, not 1e-17.
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    }
    return ticks;
}

AxisSpan axis_span(const std::vector<double>& anchors, const std::vector<double>& bulk, double ceiling,
                   const std::vector<double>& included) {
    // A ceiling that leaves out every value of the front and the bulk says
    // nothing about where they lie: the span is then theirs.
    auto below = [&](double v) { return std::isfinite(v) && !(v > ceiling); };
    if (std::none_of(anchors.begin(), anchors.end(), below) && std::none_of(bulk.begin(), bulk.end(), below))
        ceiling = INFINITY;
    bool any = false;
    double lo = 0.0, hi = 0.0;
    auto add = [&](double v) {
        if (!std::isfinite(v) || v > ceiling) return;
        if (!any) lo = hi = v, any = true;
        else lo = std::min(lo, v), hi = std::max(hi, v);
    };
    for (const double v : anchors) add(v);
    for (const double v : included) add(v);

    std::vector<double> sorted;
    for (const double v : bulk)
        if (std::isfinite(v) && !(v > ceiling)) sorted.push_back(v);
    if (!sorted.empty()) {
        std::sort(sorted.begin(), sorted.end());
        const size_t last = sorted.size() - 1;
        // Both ranks round outwards: up to 100 values, they are the minimum and maximum, and the
        // whole bulk is kept.
        const double q01 = sorted[static_cast<size_t>(std::floor(0.01 * static_cast<double>(last)))];
        const double q99 = sorted[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(last)))];
        const double reach = q99 - q01;
        for (const double v : sorted)
            if (v >= q01 - reach && v <= q99 + reach) add(v);
    }
    AxisSpan span;
    if (!any) return span;
    double pad = (hi - lo) * 0.05;
    // Equal values leave no width to pad: a lone 300 gets 3 on each side, a lone 0 gets 0.5.
    if (!(pad > 0.0) || !std::isfinite(pad)) pad = std::max(std::fabs(lo) * 0.01, 0.5);
    span.lo = lo - pad;
    span.hi = hi + pad;
    // Where padding overflows the width, the bare bounds are used.
    if (!std::isfinite(span.hi - span.lo)) span.lo = lo, span.hi = hi;
    return span;
}
