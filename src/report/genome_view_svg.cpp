/*
 * Draws the screened pairs of loci as an SVG plane with the genome along both axes, and writes the
 * caption under it. render_genome_view first turns the genome into a Placement (spans, then
 * starts, then a rank per locus) and finds the top of the colour scale; both are then handed to
 * the drawing steps. Each step appends to one string, so what is appended later is painted over
 * what came before. The positions of squares, circles and outlines all go through x_of and y_of,
 * which keeps the three layers aligned.
 */
#include "report/genome_view_svg.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/text.h"
#include "report/label_layout.h"
#include "report/markup.h"
#include "report/p_value_legend.h"
#include "report/screen_matrix_svg.h"

namespace {

// All lengths are in viewBox units, not pixels. The plane ends at y = 14 + 560 = 574, which makes
// the drawing 630 high, and the legend runs from x = 680 to 800 of the 820.
constexpr double WIDTH = 820;
constexpr double PLANE_LEFT = 96;
constexpr double PLANE_TOP = 14;
constexpr double SIDE = 560;
constexpr double PLANE_BOTTOM = PLANE_TOP + SIDE;
constexpr double HEIGHT = PLANE_BOTTOM + 56;
constexpr double LEGEND_LEFT = PLANE_LEFT + SIDE + 24;
constexpr double LEGEND_WIDTH = 120;
constexpr double NAME_FONT = 10;
constexpr double CELL = 3;  // screened pairs: one square per cell of this many units
// Numeric p-values fall into this many colours; NaN gets a path of its own after them.
constexpr int COLOUR_STEPS = 10;

// The lightest colour of the scale is still seen on white.
std::string colour_of(double fraction) { return scale_colour(0.15 + 0.85 * fraction); }

// What it takes to turn a locus index into a distance along an axis, worked out once per drawing.
// The two per-locus vectors run parallel to genome.chromosomes; starts has one entry more than
// spans, so starts[c + 1] exists for each chromosome c.
struct Placement {
    std::vector<int> chromosome_of;  // per locus: index into the spans
    std::vector<int64_t> rank;       // per locus: how many loci of its chromosome come before it in the file
    std::vector<ChromosomeSpan> spans;
    std::vector<double> starts;
    bool by_base_pairs = false;
};

// Needs chromosomes and positions of equal length, which render_genome_view checks before the
// call. Chromosomes 1, 1, 2, 1 give chromosome_of 0, 0, 1, 0 and rank 0, 1, 0, 2: a chromosome
// whose loci are not contiguous in the file still counts on.
Placement placement_of(const ReportGenome& genome) {
    Placement placement;
    placement.spans = chromosome_spans(genome);
    std::unordered_map<std::string, int> index;
    for (size_t k = 0; k < placement.spans.size(); ++k) index[placement.spans[k].name] = static_cast<int>(k);
    std::vector<int64_t> seen(placement.spans.size(), 0);
    for (const std::string& name : genome.chromosomes) {
        // operator[] would quietly map an unknown name to chromosome 0; equal lengths of the two
        // genome vectors ensure that each name has a span.
        const int c = index[name];
        placement.chromosome_of.push_back(c);
        placement.rank.push_back(seen[static_cast<size_t>(c)]++);
    }
    placement.starts = chromosome_starts(placement.spans, SIDE);
    placement.by_base_pairs = positions_known(placement.spans);
    return placement;
}

// Distance of a locus from the start of the axis, in drawing units: by its
// base pair, or by its order in the file on a chromosome without positions.
double along(const Placement& placement, const ReportGenome& genome, int locus) {
    const int c = placement.chromosome_of[static_cast<size_t>(locus)];
    const ChromosomeSpan& span = placement.spans[static_cast<size_t>(c)];
    const double start = placement.starts[static_cast<size_t>(c)];
    const double width = placement.starts[static_cast<size_t>(c) + 1] - start;
    const int64_t position = genome.positions[static_cast<size_t>(locus)];
    // The test for a last position above 0 also keeps the division from dividing by zero. Position
    // 50 on a chromosome that ends at 200 gives 0.25; by order, the third of four loci gives (2 +
    // 0.5) / 4 = 0.625, the middle of its slot. A negative position counts as 0.
    const double share =
        placement.by_base_pairs && span.last_position > 0
            ? static_cast<double>(std::max<int64_t>(position, 0)) / static_cast<double>(span.last_position)
            : (static_cast<double>(placement.rank[static_cast<size_t>(locus)]) + 0.5) / static_cast<double>(span.loci);
    // Three hundredths of the width stay free at either end, so that the first and last loci do
    // not sit on a boundary line. With start 200, width 100 and share 0.25 the result is 200 + 100
    // * 0.265 = 226.5.
    return start + width * (0.03 + 0.94 * share);
}

double x_of(const Placement& p, const ReportGenome& g, int locus) { return PLANE_LEFT + along(p, g, locus); }
// SVG's y grows downwards, so the distance is taken off the bottom edge for the second locus to
// run upwards.
double y_of(const Placement& p, const ReportGenome& g, int locus) { return PLANE_BOTTOM - along(p, g, locus); }

// Gives infinity for p = 0 and NaN for NaN; callers have to deal with both before they use the
// value as a colour or a scale.
double minus_log10(double p) { return -std::log10(p); }

std::string locus_place(const ReportGenome& genome, int locus) {
    return chromosome_display_name(genome.chromosomes[static_cast<size_t>(locus)]) + ":" +
           std::to_string(genome.positions[static_cast<size_t>(locus)]);
}

// A title element inside a shape is what browsers show on hover. The names, places and `what` are
// escaped here together, so callers pass them raw.
std::string tooltip(const ReportGenome& genome, const std::string& first, const std::string& second, int a, int b,
                    double p, const char* what) {
    return "<title>" + html_escape(first + " \u00d7 " + second + " (" + locus_place(genome, a) + " \u00d7 " +
                                   locus_place(genome, b) + "): p = " + format_number(p) + what) +
           "</title>";
}

// The plane, its chromosome boundaries and names; returns how many names
// had no room.
size_t draw_plane(std::string& svg, const Placement& placement) {
    svg += "<rect class=\"frame\" x=\"" + svg_number(PLANE_LEFT) + "\" y=\"" + svg_number(PLANE_TOP) +
           "\" width=\"" + svg_number(SIDE) + "\" height=\"" + svg_number(SIDE) + "\"/>";
    // Points on this line have the same distance along both axes, so pairs of close loci fall near
    // it.
    svg += "<path class=\"diagonal\" d=\"M" + svg_number(PLANE_LEFT) + " " + svg_number(PLANE_BOTTOM) + "L" +
           svg_number(PLANE_LEFT + SIDE) + " " + svg_number(PLANE_TOP) + "\"/>";
    // A boundary closer than this to the last one drawn is left out: with
    // hundreds of contigs the lines would cover most of the plane, in nearly
    // the grey of a p that is not a number.
    constexpr double MIN_BOUNDARY_GAP = 8;
    std::string lines;
    // Starting from 0 applies the gap to the plane's own left and bottom edges too.
    double last_drawn = 0;
    // The first and last starts are the edges of the plane, which the frame already draws: starts
    // 0, 200, 400, 560 give lines at 200 and 400.
    for (size_t k = 1; k + 1 < placement.starts.size(); ++k) {
        const double at = placement.starts[k];
        // The gap counts from the last line drawn, not from the last boundary: of boundaries at
        // 100, 105 and 109, the one at 105 is dropped and the one at 109 stays.
        if (at - last_drawn < MIN_BOUNDARY_GAP) continue;
        last_drawn = at;
        // One boundary is two strokes, a vertical one for the first locus and a horizontal one for
        // the second, at the same distance from the lower left corner.
        lines += "M" + svg_number(PLANE_LEFT + at) + " " + svg_number(PLANE_TOP) + "V" + svg_number(PLANE_BOTTOM) +
                 "M" + svg_number(PLANE_LEFT) + " " + svg_number(PLANE_BOTTOM - at) + "H" +
                 svg_number(PLANE_LEFT + SIDE);
    }
    if (!lines.empty()) svg += "<path class=\"chromosome-line\" d=\"" + lines + "\"/>";
    size_t skipped = 0;
    for (size_t k = 0; k < placement.spans.size(); ++k) {
        const std::string name = chromosome_display_name(placement.spans[k].name);
        const double width = placement.starts[k + 1] - placement.starts[k];
        const double centre = placement.starts[k] + width / 2;
        const double text = text_width(name, NAME_FONT);
        // Along the bottom the text's length must fit the chromosome's width. Up the side its
        // height must fit, 13 units with spacing, and its length must stay within 96 - 28 = 68, so
        // that a name ending at x = 92 starts no further left than 24, clear of the rotated axis
        // title at 16.
        const bool fits_along = text + 4 <= width, fits_up = NAME_FONT + 3 <= width && text <= PLANE_LEFT - 28;
        if (fits_along)
            svg += "<text class=\"name\" style=\"font-size:10px\" x=\"" + svg_number(PLANE_LEFT + centre) + "\" y=\"" +
                   svg_number(PLANE_BOTTOM + 14) + "\" text-anchor=\"middle\">" + html_escape(name) + "</text>";
        if (fits_up)
            svg += "<text class=\"name\" style=\"font-size:10px\" x=\"" + svg_number(PLANE_LEFT - 4) + "\" y=\"" +
                   svg_number(PLANE_BOTTOM - centre) + "\" dy=\"0.35em\" text-anchor=\"end\">" + html_escape(name) +
                   "</text>";
        // A name missing on both axes counts once, since the caption speaks of chromosomes, not of
        // labels.
        if (!fits_along || !fits_up) ++skipped;
    }
    svg += "<text class=\"axis-title\" x=\"" + svg_number(PLANE_LEFT + SIDE / 2) + "\" y=\"" +
           svg_number(HEIGHT - 12) + "\" text-anchor=\"middle\">first locus of the pair: " +
           (placement.by_base_pairs ? "chromosome, position (widths by base pairs)"
                                    : "chromosome, order in the data file (no positions)") +
           "</text>";
    svg += "<text class=\"axis-title\" transform=\"translate(16 " + svg_number(PLANE_TOP + SIDE / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">second locus</text>";
    return skipped;
}

// Every screened pair as a square of its cell, the strongest pair of a cell
// giving its colour; one path per colour, so the drawing is bounded by its
// area, not by the number of pairs.
size_t draw_screened(std::string& svg, const ReportContent& content, const Placement& placement, double top) {
    const ReportScreen& screen = content.screen;
    const size_t u = screen.locus_indices.size();
    // One slot per cell of the plane (and its rim): the fraction of the
    // scale, -1 for NaN, below -1 for an empty cell. A flat grid, since the
    // screen of a large front tests tens of millions of pairs.
    const long columns = static_cast<long>(std::lround(WIDTH / CELL)) + 2;
    // This makes 275 columns and 212 rows, 58300 cells in all, stored row by row. The two extra
    // ones leave room for a coordinate that rounds up to the far edge.
    const long rows = static_cast<long>(std::lround(HEIGHT / CELL)) + 2;
    std::vector<double> cells(static_cast<size_t>(columns * rows), -2.0);
    // The index k follows the upper triangle row by row, in step with the two loops: (0,1), (0,2),
    // ..., then (1,2). The p-values must be stored in that order, or colours would land on the
    // wrong pairs.
    size_t k = 0, drawn = 0;
    for (size_t a = 0; a < u; ++a)
        for (size_t b = a + 1; b < u; ++b, ++k) {
            // Leaves the inner loop only, but k no longer moves, so each later row stops at once
            // as well. Pairs without a p-value are neither drawn nor counted.
            if (k >= screen.p_values.size()) break;
            const double p = screen.p_values[k];
            // locus_indices translates a place in the screen's list into an index into the genome,
            // which is what the Placement is keyed by.
            const double x = x_of(placement, content.genome, screen.locus_indices[a]);
            const double y = y_of(placement, content.genome, screen.locus_indices[b]);
            const double v = minus_log10(p);
            // NaN is tested first, because the clamp would turn it into 0 and show it as a weak
            // p-value. A p of 0 takes the full colour; with a top of 8, p = 0.0001 gives 4 / 8 =
            // 0.5.
            const double fraction = std::isnan(p) ? -1.0 : v == INFINITY ? 1.0 : std::min(1.0, std::max(0.0, v / top));
            const long column = std::lround(x / CELL), row = std::lround(y / CELL);
            double& cell = cells[static_cast<size_t>(row * columns + column)];
            // The order empty (-2), NaN (-1), number (0 to 1) makes a plain maximum enough: a cell
            // is grey only when each of its pairs is NaN.
            cell = std::max(cell, fraction);
            ++drawn;
        }
    std::vector<std::string> paths(COLOUR_STEPS + 1);
    for (long row = 0; row < rows; ++row)
        for (long column = 0; column < columns; ++column) {
            const double cell = cells[static_cast<size_t>(row * columns + column)];
            // Halfway between the marks for empty and NaN, so that the test does not hang on exact
            // equality.
            if (cell < -1.5) continue;
            // A fraction of 0.57 goes to step 5. A fraction of 1.0 would give 10, the path of the
            // NaN cells, and is held at 9.
            const int step = cell < 0 ? COLOUR_STEPS : std::min(COLOUR_STEPS - 1, static_cast<int>(cell * COLOUR_STEPS));
            // A line of no length shows as a square as wide as the stroke, thanks to the square
            // line cap that the page's style gives to genome-cell; without that cap nothing would
            // appear.
            paths[static_cast<size_t>(step)] += "M" + svg_number(static_cast<double>(column) * CELL) + " " +
                                                svg_number(static_cast<double>(row) * CELL) + "h0";
        }
    // A few pairs get larger squares, to be seen; many keep to their cells.
    const double size = std::min(8.0, std::max(CELL, 0.5 * SIDE / std::sqrt(std::max<double>(1.0, 2.0 * drawn))));
    // When squares are larger than their cells they overlap; rising steps paint stronger colours
    // over weaker ones, with the grey of NaN last. The sizes: 100 pairs give 280 / 14.1, cut to 8,
    // while 5000 give 2.8, raised to 3.
    for (int step = 0; step <= COLOUR_STEPS; ++step) {
        if (paths[static_cast<size_t>(step)].empty()) continue;
        // Each step takes the colour of its middle, 0.55 for step 5.
        const std::string colour = step == COLOUR_STEPS ? "#bdbdbd" : colour_of((step + 0.5) / COLOUR_STEPS);
        svg += "<path class=\"genome-cell\" stroke=\"" + colour + "\" stroke-width=\"" + svg_number(size) +
               "\" d=\"" + paths[static_cast<size_t>(step)] + "\"/>";
    }
    return drawn;
}

// The value of -log10 p that gets the full colour. It is at least 1, so dividing by it is sound,
// and at least that of the threshold, so that the legend's threshold line lies on the scale.
// Infinite and NaN values are passed over, or a single p of 0 would flatten all the other colours.
// A threshold of 1e-6 with a smallest p of 1e-4 gives 6.
double scale_top(const ReportContent& content) {
    double top = 1.0;
    const double t = minus_log10(content.screen.threshold);
    if (std::isfinite(t)) top = std::max(top, t);
    for (const double p : content.screen.p_values) {
        const double v = minus_log10(p);
        if (std::isfinite(v)) top = std::max(top, v);
    }
    return top;
}

std::string legend(const ReportContent& content, double top, bool any_nan) {
    const double x = LEGEND_LEFT;
    std::string svg = "<g class=\"legend\" transform=\"translate(" + svg_number(x) + " " + svg_number(PLANE_TOP + 10) +
                      ")\">";
    svg += p_value_scale(LEGEND_WIDTH, top, content.screen.threshold, colour_of, "");
    // A threshold of 0 or NaN has no place on the scale, so its explanation is left out.
    if (std::isfinite(minus_log10(content.screen.threshold))) {
        svg += "<text class=\"legend-text\" x=\"0\" y=\"54\">the black line:</text>";
        svg += "<text class=\"legend-text\" x=\"0\" y=\"68\">p &lt; " + format_number(content.screen.threshold) +
               "</text>";
    }
    // The samples below must look like the marks in the plane: they share the classes genome-front
    // and genome-pass, and the grey of the NaN square repeats the literal colour in draw_screened,
    // so change both together.
    svg += "<circle class=\"genome-front\" cx=\"5\" cy=\"88\" r=\"3.5\" fill=\"" + colour_of(0.5) + "\"/>";
    svg += "<text class=\"legend-text\" x=\"14\" y=\"92\">a front pair</text>";
    svg += "<rect class=\"genome-pass\" x=\"0.5\" y=\"102\" width=\"9\" height=\"9\"/>";
    svg += "<text class=\"legend-text\" x=\"14\" y=\"111\">passes the screen</text>";
    if (any_nan) {
        svg += "<rect x=\"2\" y=\"124\" width=\"6\" height=\"6\" fill=\"#bdbdbd\"/>";
        svg += "<text class=\"legend-text\" x=\"14\" y=\"131\">p is NaN</text>";
    }
    return svg + "</g>";
}

}  // namespace

// Loci are grouped by name even when they are not contiguous: chromosomes 2, 1, 2 at 500, 100, 300
// give first chromosome 2 with span 300 to 500 and two loci, then chromosome 1 with one. Loci
// beyond the shorter of the two vectors are ignored.
std::vector<ChromosomeSpan> chromosome_spans(const ReportGenome& genome) {
    std::vector<ChromosomeSpan> spans;
    std::unordered_map<std::string, size_t> index;
    for (size_t locus = 0; locus < genome.chromosomes.size() && locus < genome.positions.size(); ++locus) {
        const std::string& name = genome.chromosomes[locus];
        const int64_t position = genome.positions[locus];
        const auto found = index.find(name);
        if (found == index.end()) {
            // The index is taken before the push, when spans.size() is still the place the new
            // span will get.
            index.emplace(name, spans.size());
            spans.push_back({name, position, position, 1});
        } else {
            ChromosomeSpan& span = spans[found->second];
            span.first_position = std::min(span.first_position, position);
            span.last_position = std::max(span.last_position, position);
            ++span.loci;
        }
    }
    return spans;
}

// One known position anywhere switches the whole axis to base pairs; a chromosome with none then
// gets the floor width, and `along` spreads its loci by order.
bool positions_known(const std::vector<ChromosomeSpan>& spans) {
    return std::any_of(spans.begin(), spans.end(), [](const ChromosomeSpan& s) { return s.last_position > 0; });
}

// No spans give the single entry 0. Otherwise the starts rise from 0 to exactly `length`.
std::vector<double> chromosome_starts(const std::vector<ChromosomeSpan>& spans, double length) {
    std::vector<double> starts{0.0};
    if (spans.empty()) return starts;
    // A genome's chromosomes start at base pair 1, wherever its first locus
    // lies: the width of each is its length up to its last locus.
    const bool by_base_pairs = positions_known(spans);
    auto extent = [&](const ChromosomeSpan& s) {
        return by_base_pairs ? static_cast<double>(std::max<int64_t>(s.last_position, 0)) : static_cast<double>(s.loci);
    };
    double total = 0.0;
    for (const ChromosomeSpan& s : spans) total += extent(s);
    // Widths with a floor of a hundredth of the axis, scaled to fill it.
    const double floor = std::max(total, 1.0) / 100.0;
    // Raising narrow chromosomes makes the sum exceed the total, hence the second sum to scale by.
    // Extents 900, 99 and 1 have the floor 10 and become 900, 99 and 10, sum 1009; over 560 units
    // the starts are 0, 499.5, 554.4 and 560.
    std::vector<double> widths;
    double sum = 0.0;
    for (const ChromosomeSpan& s : spans) {
        widths.push_back(std::max(extent(s), floor));
        sum += widths.back();
    }
    for (const double w : widths) starts.push_back(starts.back() + w / sum * length);
    // Overwrites the accumulated value so that rounding leaves no gap or overrun at the end of the
    // axis.
    starts.back() = length;
    return starts;
}

// For display alone: spans and lookups keep the file's own name, so a file that has both 23 and X
// gets two chromosomes that are both labelled X.
std::string chromosome_display_name(const std::string& name) {
    if (name == "23") return "X";
    if (name == "24") return "Y";
    if (name == "25") return "XY";
    if (name == "26") return "MT";
    return name;
}

namespace {

// Compares names with their display form instead of repeating the codes, but the caption's
// sentence lists them, so a code added above needs a change there too.
bool any_plink_code(const std::vector<ChromosomeSpan>& spans) {
    return std::any_of(spans.begin(), spans.end(),
                       [](const ChromosomeSpan& s) { return chromosome_display_name(s.name) != s.name; });
}

}  // namespace

std::string render_genome_view(const ReportContent& content, const std::vector<size_t>& shown_front) {
    const ReportGenome& genome = content.genome;
    // placement_of and the drawing steps index both vectors by locus without further checks, so
    // this test has to come before them.
    if (genome.chromosomes.empty() || genome.chromosomes.size() != genome.positions.size())
        return "<p class=\"note\">The data file names no chromosomes and positions (a CSV table has none), so there "
               "is no genome view; a PLINK fileset or a VCF gives one.</p>";
    if (content.front.empty())
        return "<p class=\"note\">The front is empty, so there is nothing to place on the genome.</p>";

    const Placement placement = placement_of(genome);
    // One top serves the squares, the circles and the legend, so that the same colour means the
    // same p-value in all three.
    const double top = scale_top(content);
    const bool any_nan =
        std::any_of(content.screen.p_values.begin(), content.screen.p_values.end(), [](double p) { return std::isnan(p); });
    std::string svg = "<figure class=\"plot\"><svg class=\"genome-view\" viewBox=\"0 0 " + svg_number(WIDTH) + " " +
                      svg_number(HEIGHT) +
                      "\" role=\"img\" aria-label=\"The screened pairs at the places of their loci on the genome\">";
    // The calls follow the painting order: plane, squares, circles of the front, then red
    // outlines, so that the marks are not hidden under the squares.
    const size_t skipped_names = draw_plane(svg, placement);
    const size_t screened = draw_screened(svg, content, placement, top);
    for (const size_t k : shown_front) {
        const ReportPair& p = content.front[k];
        // A negative index marks a locus with no place in the genome; it would index the vectors
        // out of range.
        if (p.first_locus < 0 || p.second_locus < 0) continue;
        const double v = minus_log10(p.p_value);
        // A NaN takes the lightest colour of the scale here, not the grey of the squares; an
        // infinite value is clamped to the full colour.
        const double fraction = std::isnan(v) ? 0.0 : std::min(1.0, std::max(0.0, v / top));
        svg += "<circle class=\"genome-front\" cx=\"" + svg_number(x_of(placement, genome, p.first_locus)) +
               "\" cy=\"" + svg_number(y_of(placement, genome, p.second_locus)) + "\" r=\"3.5\" fill=\"" +
               colour_of(fraction) + "\">" +
               tooltip(genome, p.first, p.second, p.first_locus, p.second_locus, p.p_value, ", on the front") +
               "</circle>";
    }
    for (const ReportSignificantPair& p : content.significant) {
        if (p.first_locus < 0 || p.second_locus < 0) continue;
        // Taking off half of the side of 9 centres the outline on the pair's point.
        svg += "<rect class=\"genome-pass\" x=\"" + svg_number(x_of(placement, genome, p.first_locus) - 4.5) +
               "\" y=\"" + svg_number(y_of(placement, genome, p.second_locus) - 4.5) +
               "\" width=\"9\" height=\"9\">" +
               tooltip(genome, p.first, p.second, p.first_locus, p.second_locus, p.p_value, ", passes the screen") +
               "</rect>";
    }
    svg += legend(content, top, any_nan) + "</svg>";

    // The count is what draw_screened returned, so it covers the pairs that had a p-value entry,
    // NaN included.
    std::string caption = "<figcaption><p><strong>The genome.</strong> Each screened pair (" +
                          with_thousands(static_cast<int64_t>(screened)) + ", every pair of the front's " +
                          with_thousands(static_cast<int64_t>(content.screen.loci.size())) +
                          " loci) lies at the places of its two loci, chromosome by chromosome in the order of the "
                          "data file: the first locus along, the second up. " +
                          (placement.by_base_pairs
                               ? std::string("Each chromosome is as wide as its base pairs up to its last locus "
                                             "(a hundredth of the axis at least), and its loci lie at their "
                                             "positions. ")
                               : std::string("The data file gives no positions, so each chromosome is as wide as its "
                                             "number of loci, which lie in their order in the file. ")) +
                          (any_plink_code(placement.spans)
                               ? std::string("PLINK's chromosome codes 23, 24, 25 and 26 are named X, Y, XY and MT. ")
                               : std::string()) +
                          "A pair's colour is \u2212log10 of its chi-square p-value (where pairs fall on one "
                          "square, the strongest gives the colour). "
                          "The front's pairs are circled, the pairs that pass the screen outlined in red; pointing "
                          "at one names it. Pairs near the diagonal join neighbouring loci, often in linkage "
                          "disequilibrium; a line across the plane is a locus that takes part in many pairs.</p>";
    // Either list may have been cut: the front to the shown pairs, the passing pairs to fewer than
    // their total.
    if (shown_front.size() < content.front.size() ||
        static_cast<int64_t>(content.significant.size()) < content.significant_total)
        caption += "<p class=\"note\">Circled and outlined are the pairs the tables below list; the others are among "
                   "the squares.</p>";
    if (skipped_names > 0)
        caption += "<p class=\"note\">" + with_thousands(static_cast<int64_t>(skipped_names)) +
                   (skipped_names == 1 ? " chromosome is too narrow to hold its name"
                                       : " chromosomes are too narrow to hold their names") +
                   " on one axis or both.</p>";
    return svg + caption + "</figcaption></figure>";
}
