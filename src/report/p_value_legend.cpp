/*
 * Builds the legend's scale as one SVG string. Later pieces paint over earlier ones: the strips
 * come before the frame, and the threshold line comes last.
 */
#include "report/p_value_legend.h"

#include <algorithm>
#include <cmath>

#include "report/markup.h"

std::string p_value_scale(double width, double top, double threshold, std::string (*colour)(double),
                          const char* zero_tick_attributes) {
    constexpr int STEPS = 40;
    std::string svg = "<text class=\"legend-title\" x=\"0\" y=\"0\">\u2212log10 p</text>";
    const double step = width / STEPS;
    // Each strip takes the colour at its middle (0.0125 for the first) and overlaps the next by
    // half a unit, so no gaps show between them.
    for (int k = 0; k < STEPS; ++k)
        svg += "<rect x=\"" + svg_number(k * step) + "\" y=\"8\" width=\"" + svg_number(step + 0.5) +
               "\" height=\"14\" fill=\"" + colour((k + 0.5) / STEPS) + "\"/>";
    svg += "<rect class=\"legend-frame\" x=\"0\" y=\"8\" width=\"" + svg_number(width) + "\" height=\"14\"/>";
    svg += std::string("<text class=\"tick\" x=\"0\" y=\"36\"") + zero_tick_attributes + ">0</text>";
    svg += "<text class=\"tick\" x=\"" + svg_number(width) + "\" y=\"36\" text-anchor=\"end\">" + format_number(top) +
           "</text>";
    const double t = -std::log10(threshold);
    if (std::isfinite(t)) {
        // Clamped to the bar: with top 10, a threshold of 1e-12 gives 1.2, drawn at the right end.
        const double tx = width * std::min(1.0, std::max(0.0, t / top));
        svg += "<line class=\"threshold\" x1=\"" + svg_number(tx) + "\" y1=\"4\" x2=\"" + svg_number(tx) +
               "\" y2=\"26\"/>";
    }
    return svg;
}
