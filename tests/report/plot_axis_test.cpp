#include "report/plot_axis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<double> evenly(double from, double to, int count) {
    std::vector<double> v;
    for (int k = 0; k < count; ++k) v.push_back(from + (to - from) * k / (count - 1));
    return v;
}

// Whether `v` lies inside the span; the span is the hull padded by at most
// a tenth of its width.
bool inside(const AxisSpan& s, double v) { return v >= s.lo && v <= s.hi; }

TEST(PlotAxis, TheSpanHoldsTheFrontAndTheBulkButNotFarOffValues) {
    std::vector<double> bulk = evenly(500, 560, 1000);
    const std::vector<double> far = {100000, 99000, 5e6, INFINITY, NAN, -INFINITY};
    bulk.insert(bulk.end(), far.begin(), far.end());
    const std::vector<double> front = {480, 490, NAN, INFINITY};
    const AxisSpan s = axis_span(front, bulk, INFINITY);
    for (const double v : {480.0, 490.0, 500.0, 530.0, 560.0}) EXPECT_TRUE(inside(s, v)) << v;
    for (const double v : {99000.0, 100000.0}) EXPECT_FALSE(inside(s, v)) << v;
    EXPECT_LT(s.hi - s.lo, 1.2 * (560 - 480));

    // The front is always in view, even far from the bulk.
    const AxisSpan wide = axis_span({480, 5000}, bulk, INFINITY);
    EXPECT_TRUE(inside(wide, 5000));
    EXPECT_TRUE(inside(wide, 480));
}

TEST(PlotAxis, ACeilingLeavesOutWhatLiesAboveItUnlessItLeavesOutEverything) {
    const std::vector<double> bulk = evenly(500, 560, 100);
    const AxisSpan s = axis_span({480, 700}, bulk, 550.0, {545.0});
    EXPECT_TRUE(inside(s, 480));
    EXPECT_TRUE(inside(s, 545));  // included, and below the ceiling
    EXPECT_FALSE(inside(s, 700));
    EXPECT_LT(s.hi, 560);
    // Every value above the ceiling: it says nothing, the values do.
    const AxisSpan above = axis_span({600, 610}, evenly(620, 640, 10), 550.0, {545.0});
    EXPECT_TRUE(inside(above, 600));
    EXPECT_TRUE(inside(above, 640));
}

TEST(PlotAxis, DegenerateValuesGiveAFiniteSpan) {
    const std::vector<std::vector<double>> cases = {{}, {NAN, INFINITY}, {7.0}, {7.0, 7.0, 7.0}, {-1e300, 1e300}};
    for (const std::vector<double>& values : cases) {
        const AxisSpan s = axis_span(values, values, INFINITY);
        EXPECT_TRUE(std::isfinite(s.lo) && std::isfinite(s.hi)) << values.size();
        EXPECT_LT(s.lo, s.hi) << values.size();
    }
}

}  // namespace
