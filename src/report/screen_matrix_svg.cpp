/*
 * Draws the p-values of a screen as a triangular SVG heat map with names, legend, caption and
 * notes. The loci to show are chosen first; their p-values then fix the top of the colour scale,
 * and a cell's colour is its −log10 p as a fraction of that top. Choosing, scaling and drawing
 * read p-values through one lookup, with the smaller locus index first, which is why the chosen
 * loci stay in ascending order. NaN and zero p-values are handled apart at each step and counted
 * for the notes.
 */
#include "report/screen_matrix_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/combinations.h"
#include "base/text.h"
#include "report/markup.h"
#include "report/p_value_legend.h"
#include "search/chi_square_screen.h"

namespace {

constexpr double NAME_FONT = 10;
constexpr double LEGEND_WIDTH = 230;
constexpr double LEGEND_HEIGHT = 100;  // below its first baseline

// `i` and `j` index screen.loci, not the list of shown loci, and callers pass i < j. The p-values
// lie in one flat array with an entry per pair, placed by the count of all loci, even when only
// some are shown.
double p_value_of(const ReportScreen& screen, size_t i, size_t j) {
    const int64_t u = static_cast<int64_t>(screen.loci.size());
    return screen.p_values[static_cast<size_t>(pair_index(u, static_cast<int64_t>(i), static_cast<int64_t>(j)))];
}

// p = 0 gives infinity and NaN stays NaN; callers test for both.
double minus_log10(double p) { return -std::log10(p); }

bool significant(const ReportScreen& screen, double p) { return passes_screen(p, screen.threshold); }

// Top of the colour scale: the largest finite -log10 p shown, and at least
// the threshold's and 1, so that a screen of weak pairs is not all dark.
double scale_top(const ReportScreen& screen, const std::vector<size_t>& shown) {
    // Starting at 1 also keeps the divisor in fraction_of positive. With a threshold of 1e-6 and a
    // smallest shown p-value of 1e-9, the top is 9; if no shown pair went below 1e-4, it would be
    // the threshold's 6.
    double top = 1.0;
    const double t = minus_log10(screen.threshold);
    if (std::isfinite(t)) top = std::max(top, t);
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const double v = minus_log10(p_value_of(screen, shown[a], shown[b]));
            // A p-value of 0 is left out: an infinite top would push every finite value to the
            // pale end.
            if (std::isfinite(v)) top = std::max(top, v);
        }
    return top;
}

// Position of a p-value on the colour scale: with a top of 6, p = 1e-3 lands at 0.5. p = 0, which
// did not count towards the top, takes the dark end.
double fraction_of(double p, double top) {
    const double v = minus_log10(p);
    if (v == INFINITY) return 1.0;
    return std::min(1.0, std::max(0.0, v / top));
}

std::string cell_tooltip(const ReportScreen& screen, size_t i, size_t j, double p) {
    return "<title>" + html_escape(screen.loci[i]) + " \u00d7 " + html_escape(screen.loci[j]) + ": p = " +
           format_number(p) + (significant(screen, p) ? ", passes the screen" : "") + "</title>";
}

// Coordinates inside the group are relative to (x, y). The lowest item ends at y = 92, within
// LEGEND_HEIGHT, which the figure's height relies on; a line added below needs that constant
// raised.
std::string legend(const ReportScreen& screen, double top, double x, double y) {
    std::string svg = "<g class=\"legend\" transform=\"translate(" + svg_number(x) + " " + svg_number(y) + ")\">";
    svg += p_value_scale(LEGEND_WIDTH, top, screen.threshold, scale_colour, " text-anchor=\"start\"");
    const double t = minus_log10(screen.threshold);
    svg += "<text class=\"legend-text\" x=\"0\" y=\"54\">Bonferroni threshold: p &lt; " +
           format_number(screen.threshold) + "</text>";
    // A threshold of 0 has no finite −log10 to print, so this line is left out.
    if (std::isfinite(t))
        svg += "<text class=\"legend-text\" x=\"0\" y=\"70\">(\u2212log10 = " + format_number(t) +
               ", the black line)</text>";
    svg += "<rect class=\"cell significant\" x=\"0\" y=\"80\" width=\"12\" height=\"12\" fill=\"" +
           scale_colour(1.0) + "\"/>";
    svg += "<text class=\"legend-text\" x=\"18\" y=\"90\">passes the screen</text>";
    return svg + "</g>";
}

}  // namespace

std::vector<size_t> select_matrix_loci(const ReportScreen& screen, size_t limit) {
    const size_t u = screen.loci.size();
    std::vector<size_t> order(u);
    for (size_t i = 0; i < u; ++i) order[i] = i;
    if (u <= limit) return order;
    // A locus whose p-values are all NaN keeps infinity and ranks last, since a comparison with
    // NaN is false and never replaces the value.
    std::vector<double> smallest(u, INFINITY);
    // Each pair counts for both of its loci. With p = 0.01 for loci 0 and 1, 0.5 for 0 and 2, and
    // 0.2 for 1 and 2, the smallest values are 0.01, 0.01 and 0.2, so a limit of 2 keeps loci 0
    // and 1.
    for (size_t i = 0; i < u; ++i)
        for (size_t j = i + 1; j < u; ++j) {
            const double p = p_value_of(screen, i, j);
            if (p < smallest[i]) smallest[i] = p;
            if (p < smallest[j]) smallest[j] = p;
        }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return smallest[a] < smallest[b]; });
    order.resize(limit);
    // Back to ascending indices: p_value_of needs the smaller index first, and rows and columns
    // follow the order of screen.loci.
    std::sort(order.begin(), order.end());
    return order;
}

std::string scale_colour(double fraction) {
    // A sequential ramp of blues, even in lightness.
    static const int STOPS[][3] = {{247, 251, 255}, {198, 219, 239}, {107, 174, 214}, {33, 113, 181}, {8, 48, 107}};
    constexpr int LAST = 4;
    // NaN is replaced before the clamp, so the value lies in [0, 4] and can be converted to an
    // index.
    const double f = std::min(1.0, std::max(0.0, std::isnan(fraction) ? 0.0 : fraction)) * LAST;
    // Held at 3 so that stop k + 1 exists at the very end, where t becomes 1 and gives the last
    // stop exactly. A fraction of 0.625 gives f = 2.5, so k = 2 and t = 0.5, halfway between the
    // third and fourth stops.
    const int k = std::min(LAST - 1, static_cast<int>(f));
    const double t = f - k;
    char text[8];
    int rgb[3];
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(std::lround(STOPS[k][c] + (STOPS[k + 1][c] - STOPS[k][c]) * t));
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

std::string render_screen_matrix(const ReportScreen& screen) {
    const size_t u = screen.loci.size();
    // Returning here also protects the size of a cell below, which divides by n - 1.
    if (u < 2)
        return "<p class=\"note\">The front has " + std::string(u == 0 ? "no loci" : "one locus") +
               ", so no pair was screened.</p>";

    const std::vector<size_t> shown = select_matrix_loci(screen, MAX_MATRIX_LOCI);
    const size_t n = shown.size();
    // The triangle aims at 600 units a side, with cells held between 9 and 28: 41 loci give 15,
    // while 11 loci would give 60 and are cut to 28. At the limit of 60 loci a cell is about 10.2,
    // so the lower bound only matters if MAX_MATRIX_LOCI grows.
    const double cell = std::min(28.0, std::max(9.0, 600.0 / static_cast<double>(n - 1)));
    size_t longest = 1;
    for (const size_t i : shown) longest = std::max(longest, display_length(shown_name(screen.loci[i])));
    // Room for the names, estimated at 0.6 of the font size per character: ten characters take 70
    // units. The same margin serves the row names at the left and the rotated column names at the
    // bottom.
    const double names = std::min(220.0, static_cast<double>(longest) * NAME_FONT * 0.6 + 10);
    // No locus is paired with itself, so n loci need only n - 1 rows and columns.
    const double side = cell * static_cast<double>(n - 1);
    const double left = names, top = 10;
    // The triangle leaves its upper right empty: the legend goes there, or
    // beside a triangle too small to hold it.
    const double legend_x = left + std::max(side * 0.5, LEGEND_HEIGHT + cell + 16);
    const double width = std::max(left + side + 10, legend_x + LEGEND_WIDTH + 10);
    const double height = std::max(top + side + names + 10, top + 14 + LEGEND_HEIGHT);
    const double top_value = scale_top(screen, shown);

    std::string svg = "<figure class=\"plot\"><svg class=\"screen-matrix\" viewBox=\"0 0 " + svg_number(width) + " " +
                      svg_number(height) + "\" style=\"max-width:" + svg_number(std::max(width * 1.3, 480.0)) +
                      "px\" role=\"img\" aria-label=\"Chi-square p-values of every pair of the front's loci\">";
    // Row r holds the pairs of locus shown[r] with every locus before it.
    std::string outlines;
    size_t nan_cells = 0, zero_cells = 0;
    // Row r is drawn at height r - 1, as locus 0 has no row. Three loci give the cells (1, 0), (2,
    // 0) and (2, 1). Since c < r and the shown loci ascend, i < j holds for the lookup.
    for (size_t r = 1; r < n; ++r)
        for (size_t c = 0; c < r; ++c) {
            const size_t i = shown[c], j = shown[r];
            const double p = p_value_of(screen, i, j);
            const std::string x = svg_number(left + cell * static_cast<double>(c));
            const std::string y = svg_number(top + cell * static_cast<double>(r - 1));
            const std::string size = svg_number(cell);
            // NaN has no place on the colour scale, so the cell gets a class of its own and a
            // cross of its two diagonals, then skips the colouring and the outline.
            if (std::isnan(p)) {
                ++nan_cells;
                svg += "<rect class=\"cell nan\" x=\"" + x + "\" y=\"" + y + "\" width=\"" + size + "\" height=\"" +
                       size + "\">" + cell_tooltip(screen, i, j, p) + "</rect><path class=\"nan-cross\" d=\"M" + x +
                       " " + y + "l" + size + " " + size + "m0 -" + size + "l-" + size + " " + size + "\"/>";
                continue;
            }
            if (p == 0.0) ++zero_cells;
            svg += "<rect class=\"cell\" x=\"" + x + "\" y=\"" + y + "\" width=\"" + size + "\" height=\"" + size +
                   "\" fill=\"" + scale_colour(fraction_of(p, top_value)) + "\">" + cell_tooltip(screen, i, j, p) +
                   "</rect>";
            if (significant(screen, p))
                outlines += "<rect class=\"cell significant\" x=\"" + x + "\" y=\"" + y + "\" width=\"" + size +
                            "\" height=\"" + size + "\"/>";
        }
    // SVG paints in document order: outlines added after all cells are not covered by the
    // neighbours drawn later.
    svg += outlines;
    // Names shrink with the cells so that neighbouring ones do not overlap: a cell of 10 gives a
    // font of 9.
    const double font = std::min(NAME_FONT, cell * 0.9);
    for (size_t r = 1; r < n; ++r)
        svg += "<text class=\"name\" style=\"font-size:" + svg_number(font) + "px\" x=\"" + svg_number(left - 4) +
               "\" y=\"" + svg_number(top + cell * (static_cast<double>(r) - 0.5)) +
               "\" dy=\"0.35em\" text-anchor=\"end\">" + html_escape(shown_name(screen.loci[shown[r]])) + "</text>";
    // The last locus has no column, just as the first has no row. The names are turned to read
    // upwards and end just below the triangle.
    for (size_t c = 0; c + 1 < n; ++c) {
        const double cx = left + cell * (static_cast<double>(c) + 0.5);
        const double cy = top + side + 4;
        svg += "<text class=\"name\" style=\"font-size:" + svg_number(font) + "px\" transform=\"translate(" +
               svg_number(cx) + " " + svg_number(cy) + ") rotate(-90)\" dy=\"0.35em\" text-anchor=\"end\">" +
               html_escape(shown_name(screen.loci[shown[c]])) + "</text>";
    }
    svg += legend(screen, top_value, legend_x, top + 14);
    const std::string loci = with_thousands(static_cast<int64_t>(u));
    svg += "</svg><figcaption><p><strong>The screen.</strong> Every pair of the front's " + loci +
           " loci was tested with Pearson's chi-square test (8 degrees of freedom); each cell is one pair, "
           "coloured by \u2212log10 of its p-value. Outlined cells lie below the Bonferroni threshold, "
           "\u03b1 divided by the number of all pairs of loci.</p>";
    if (n < u)
        svg += "<p class=\"note\">The front has " + loci + " loci; the matrix shows the " +
               std::to_string(n) +
               " loci with the smallest p-values (each locus ranked by the smallest p-value of its pairs), in file "
               "order. The pairs that pass the screen are listed in the table below.</p>";
    if (zero_cells > 0)
        svg += "<p class=\"note\">" + counted(static_cast<int64_t>(zero_cells), "pair has", "pairs have") +
               " p = 0 (too small for a double); they take the darkest colour.</p>";
    if (nan_cells > 0)
        svg += "<p class=\"note\">" + counted(static_cast<int64_t>(nan_cells), "pair has", "pairs have") +
               " a p-value that is not a number; they are drawn crossed out in grey.</p>";
    return svg + "</figcaption></figure>";
}
