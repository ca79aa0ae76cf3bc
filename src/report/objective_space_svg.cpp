#include "report/objective_space_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "base/text.h"
#include "report/markup.h"
#include "report/report_tables.h"

namespace {

constexpr double WIDTH = 820;
constexpr double HEIGHT = 540;
constexpr double FRAME_LEFT = 96;
constexpr double FRAME_RIGHT = WIDTH - 16;
constexpr double FRAME_TOP = 14;
constexpr double FRAME_BOTTOM = HEIGHT - 52;
constexpr double BAND = 40;  // width of a band for values beyond the axis: its points on the centre line, its texts beside them
constexpr double LABEL_FONT = 11;
constexpr double LABEL_HEIGHT = 15;  // a line of LABEL_FONT text, with room
constexpr double REST_CELL = 3;      // front pairs without names: one dot per cell

// Where a value lies along an axis: inside its span, or in one of the bands
// beyond it.
enum Band { INSIDE = 0, LOW, HIGH, POS_INF, NOT_A_NUMBER, BAND_KINDS };

// Filled in three steps that must keep their order: the span, then count for the values to be
// drawn, then one of the layout functions. Before the layout, band_of already works, as it needs
// the span alone, but place does not. The INSIDE entries of the arrays stay unused.
struct Axis {
    AxisSpan span;
    double start = 0.0, end = 1.0;  // pixels of span.lo and span.hi
    bool present[BAND_KINDS] = {};
    // Tells a low band that holds finite values from one that holds just minus infinity, which
    // gets another title.
    bool low_has_finite = false;
    double centre[BAND_KINDS] = {};
    int64_t front_count[BAND_KINDS] = {};
    int64_t other_count[BAND_KINDS] = {};
};

// NaN has to be tested first: it compares false with everything and would otherwise fall through
// to INSIDE. Plus infinity is tested before the upper bound, or it would count as HIGH; minus
// infinity has no band of its own and goes to LOW. Values equal to a bound are INSIDE.
Band band_of(const Axis& axis, double value) {
    if (std::isnan(value)) return NOT_A_NUMBER;
    if (value == INFINITY) return POS_INF;
    if (value < axis.span.lo) return LOW;
    if (value > axis.span.hi) return HIGH;
    return INSIDE;
}

// Values in a band share its centre line, so their distance beyond the axis is not to scale.
double place(const Axis& axis, double value) {
    const Band band = band_of(axis, value);
    if (band != INSIDE) return axis.centre[band];
    // Linear between start and end. With a span of 0 to 10 drawn from 96 to 804, the value 2.5
    // lands at 96 + 0.25 * 708 = 273. A vertical axis has its end above its start, a smaller
    // number, and the same formula then makes larger values rise. The span must not be empty, or
    // this divides by zero.
    return axis.start + (value - axis.span.lo) / (axis.span.hi - axis.span.lo) * (axis.end - axis.start);
}

// A value that is drawn but was not counted here could fall in a band that gets no room, and its
// centre would stay at 0, the edge of the drawing.
void count(Axis& axis, double value, bool on_front) {
    const Band band = band_of(axis, value);
    if (band == INSIDE) return;
    axis.present[band] = true;
    if (band == LOW && value != -INFINITY) axis.low_has_finite = true;
    // The condition picks the array, and then the entry of the band is incremented.
    ++(on_front ? axis.front_count : axis.other_count)[band];
}

// Horizontal: the low band left of the span, the others right of it.
void lay_out_horizontal(Axis& axis) {
    // Both bounds move inwards by one band width for each band present, so the span gets what is
    // left. With HIGH and NaN present, NaN is centred at 787 and HIGH at 753, and the span ends at
    // 736. The comma keeps both assignments under the if; splitting them without braces would
    // shrink the span for absent bands too.
    double left = FRAME_LEFT, right = FRAME_RIGHT;
    if (axis.present[LOW]) axis.centre[LOW] = left + BAND / 2, left += BAND;
    for (const Band band : {NOT_A_NUMBER, POS_INF, HIGH})
        if (axis.present[band]) axis.centre[band] = right - BAND / 2, right -= BAND;
    axis.start = left, axis.end = right;
}

// Vertical, values growing upwards: the low band below the span, the
// others above it.
void lay_out_vertical(Axis& axis) {
    // SVG y grows downwards, so the bottom is the larger number and start ends up greater than
    // end. A low band is centred at 471 and lifts the foot of the span from 488 to 454.
    double bottom = FRAME_BOTTOM, top = FRAME_TOP;
    if (axis.present[LOW]) axis.centre[LOW] = bottom - BAND / 2, bottom -= BAND;
    for (const Band band : {NOT_A_NUMBER, POS_INF, HIGH})
        if (axis.present[band]) axis.centre[band] = top + BAND / 2, top += BAND;
    axis.start = bottom, axis.end = top;
}

// A bound of a band for a reader: four significant digits, no exponent for
// the AIC of a few hundred thousand samples.
std::string short_number(double value) {
    // The format %.4g alone would turn 12345.6 into 1.235e+04; this branch prints 12346. From ten
    // million on, the exponent is accepted to keep the text short.
    char text[64];
    if (std::fabs(value) >= 1000 && std::fabs(value) < 1e7) std::snprintf(text, sizeof text, "%.0f", value);
    else std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Returns plain text that may begin with an angle bracket, so callers must escape it. A low band
// that holds finite values and minus infinity together gets the bound as its title, which is true
// of both.
std::string band_title(const Axis& axis, Band band) {
    switch (band) {
        case LOW: return axis.low_has_finite ? "< " + short_number(axis.span.lo) : "\u2212\u221e";
        case HIGH: return "> " + short_number(axis.span.hi);
        case POS_INF: return "+\u221e";
        case NOT_A_NUMBER: return "NaN";
        default: return "";
    }
}

// The noun is spelled out once: two front pairs and one other give "2 front pairs, 1 other", while
// five others alone give "5 other pairs". The appended text is complete before text changes, so
// its tests for empty agree with each other.
std::string band_count(const Axis& axis, Band band) {
    std::string text;
    if (axis.front_count[band] > 0) text = counted(axis.front_count[band], "front pair", "front pairs");
    if (axis.other_count[band] > 0)
        text += (text.empty() ? "" : ", ") +
                counted(axis.other_count[band], text.empty() ? "other pair" : "other", text.empty() ? "other pairs" : "others");
    return text;
}

// The names are joined unescaped; whoever puts the result into markup escapes it, and text_width
// needs the plain form to measure what will be seen.
std::string pair_name(const std::string& first, const std::string& second) {
    return first + " \u00d7 " + second;
}

// As a label or a line of text lays it out: long names cut.
std::string shown_pair_name(const std::string& first, const std::string& second) {
    return pair_name(shown_name(first), shown_name(second));
}

std::string pair_tooltip(const std::string& first, const std::string& second, double k2, double aic,
                         const std::string& more = "") {
    // A title element inside an SVG shape is what browsers show when the shape is pointed at. The
    // names are escaped here, but the extra text is inserted as it stands, so it has to be fit for
    // markup already.
    return "<title>" + html_escape(pair_name(first, second)) + ": K2 " + format_number(k2) + ", AIC " +
           format_number(aic) + more + "</title>";
}

void draw_bands(std::string& svg, const Axis& x, const Axis& y) {
    const Band bands[] = {LOW, HIGH, POS_INF, NOT_A_NUMBER};
    // Every shade first, then every text, so that no shade covers a text
    // where bands cross.
    for (const Band band : bands)
        if (x.present[band])
            svg += "<rect class=\"band\" x=\"" + svg_number(x.centre[band] - BAND / 2) + "\" y=\"" +
                   svg_number(FRAME_TOP) + "\" width=\"" + svg_number(BAND) + "\" height=\"" +
                   svg_number(FRAME_BOTTOM - FRAME_TOP) + "\"/>";
    for (const Band band : bands)
        if (y.present[band])
            svg += "<rect class=\"band\" x=\"" + svg_number(FRAME_LEFT) + "\" y=\"" +
                   svg_number(y.centre[band] - BAND / 2) + "\" width=\"" + svg_number(FRAME_RIGHT - FRAME_LEFT) +
                   "\" height=\"" + svg_number(BAND) + "\"/>";
    for (const Band band : bands) {
        if (!x.present[band]) continue;
        // Read upwards from the foot of the span: the band's bound, then its
        // count.
        // The baseline near the band's right edge: the glyphs, which rise to
        // its left, keep clear of the points on the centre line.
        svg += "<text class=\"tick band-label\" transform=\"translate(" + svg_number(x.centre[band] + BAND / 2 - 3) + " " +
               svg_number(y.start - 6) + ") rotate(-90)\">K2 " + html_escape(band_title(x, band)) +
               "<tspan class=\"band-count\">: " + band_count(x, band) + "</tspan></text>";
    }
    for (const Band band : bands) {
        if (!y.present[band]) continue;
        const double c = y.centre[band];
        svg += "<text class=\"tick band-label\" x=\"" + svg_number(FRAME_LEFT - 6) + "\" y=\"" + svg_number(c + 4) +
               "\" text-anchor=\"end\">" + html_escape(band_title(y, band)) + "</text>";
        // Above the points on the centre line, below the band's top edge.
        svg += "<text class=\"tick band-count\" x=\"" + svg_number(x.end - 6) + "\" y=\"" + svg_number(c - 10.5) +
               "\" text-anchor=\"end\">" + band_count(y, band) + "</text>";
    }
}

// Grid lines stop at the ends of the spans, because a band has no scale, while the numbers stand
// outside the frame, beyond any band. A tick outside its span would be drawn at the centre of a
// band by place, so the ticks have to lie within the bounds passed in.
void draw_axes(std::string& svg, const Axis& x, const Axis& y) {
    for (const double t : axis_ticks(x.span.lo, x.span.hi, 7)) {
        const std::string px = svg_number(place(x, t));
        svg += "<line class=\"grid\" x1=\"" + px + "\" y1=\"" + svg_number(y.end) + "\" x2=\"" + px + "\" y2=\"" +
               svg_number(y.start) + "\"/>";
        svg += "<text class=\"tick\" x=\"" + px + "\" y=\"" + svg_number(FRAME_BOTTOM + 16) +
               "\" text-anchor=\"middle\">" + format_number(t) + "</text>";
    }
    for (const double t : axis_ticks(y.span.lo, y.span.hi, 6)) {
        const std::string py = svg_number(place(y, t));
        svg += "<line class=\"grid\" x1=\"" + svg_number(x.start) + "\" y1=\"" + py + "\" x2=\"" +
               svg_number(x.end) + "\" y2=\"" + py + "\"/>";
        svg += "<text class=\"tick\" x=\"" + svg_number(FRAME_LEFT - 6) + "\" y=\"" + py +
               "\" dy=\"4\" text-anchor=\"end\">" + format_number(t) + "</text>";
    }
    // The frame encloses spans and bands together and is painted over the ends of the grid lines.
    svg += "<rect class=\"frame\" x=\"" + svg_number(FRAME_LEFT) + "\" y=\"" + svg_number(FRAME_TOP) +
           "\" width=\"" + svg_number(FRAME_RIGHT - FRAME_LEFT) + "\" height=\"" +
           svg_number(FRAME_BOTTOM - FRAME_TOP) + "\"/>";
    svg += "<text class=\"axis-title\" x=\"" + svg_number((FRAME_LEFT + FRAME_RIGHT) / 2) + "\" y=\"" +
           svg_number(HEIGHT - 12) + "\" text-anchor=\"middle\">K2 score (smaller is better)</text>";
    svg += "<text class=\"axis-title\" transform=\"translate(16 " + svg_number((FRAME_TOP + FRAME_BOTTOM) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">AIC (smaller is better)</text>";
}

// Points as zero-length round-capped strokes of one path, one per cell of
// `cell` drawing units: many thousands of points cost a few hundred
// kilobytes at most, however many there are.
std::set<std::pair<long, long>> dot_cells(const std::vector<std::pair<double, double>>& points, double cell) {
    std::set<std::pair<long, long>> cells;
    for (const auto& p : points) cells.insert({std::lround(p.first / cell), std::lround(p.second / cell)});
    return cells;
}

void draw_dots(std::string& svg, const char* css_class, const std::vector<std::pair<double, double>>& points,
               double cell) {
    const std::set<std::pair<long, long>> cells = dot_cells(points, cell);
    if (cells.empty()) return;
    svg += std::string("<path class=\"") + css_class + "\" d=\"";
    for (const auto& c : cells)
        svg += "M" + svg_number(static_cast<double>(c.first) * cell) + " " +
               svg_number(static_cast<double>(c.second) * cell) + "h0";
    svg += "\"/>";
}

// Front points that lie inside both spans, in ascending K2 (so descending
// AIC).
std::vector<size_t> staircase_order(const std::vector<ReportPair>& front, const Axis& x, const Axis& y) {
    // Points in a band are left out because their coordinate there is not to scale, and a line
    // through them would suggest a position. It also keeps NaN away from the sort, whose
    // comparison would not be a valid order with it.
    std::vector<size_t> order;
    for (size_t k = 0; k < front.size(); ++k)
        if (band_of(x, front[k].k2) == INSIDE && band_of(y, front[k].aic) == INSIDE) order.push_back(k);
    // Equal K2 scores are ordered by AIC to make the path well defined.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return front[a].k2 < front[b].k2 || (front[a].k2 == front[b].k2 && front[a].aic < front[b].aic);
    });
    return order;
}

// The boundary of the region the front dominates: from each point along its
// AIC to the next point's K2, then down to that point. A corner less than
// half a unit from the last one drawn is left out, which bounds the path by
// the size of the drawing.
void draw_staircase(std::string& svg, const std::vector<ReportPair>& front, const std::vector<size_t>& order,
                    const Axis& x, const Axis& y) {
    // A single point has no steps to join; it is still drawn as a point.
    if (order.size() < 2) return;
    double last_x = place(x, front[order[0]].k2), last_y = place(y, front[order[0]].aic);
    svg += "<path class=\"stair\" d=\"M" + svg_number(last_x) + " " + svg_number(last_y);
    for (size_t i = 1; i < order.size(); ++i) {
        const double px = place(x, front[order[i]].k2), py = place(y, front[order[i]].aic);
        // The distance is taken from the last corner drawn, not from the previous point, so small
        // steps add up: with steps of 0.2 along one axis, the third, at 0.6, is drawn. The last
        // point is exempt, so that the line ends on it.
        if (i + 1 < order.size() && std::fabs(px - last_x) < 0.5 && std::fabs(py - last_y) < 0.5) continue;
        // H moves to the new K2 at the old AIC, and V then goes to the new AIC. The other way
        // round, the line would cut through the region that no front point dominates.
        svg += "H" + svg_number(px) + "V" + svg_number(py);
        last_x = px, last_y = py;
    }
    svg += "\"/>";
}

void draw_significant_off_front(std::string& svg, const std::vector<ReportSignificantPair>& significant,
                                const Axis& x, const Axis& y) {
    for (const ReportSignificantPair& p : significant) {
        // Pairs on the front are left to the steps that draw the front, or they would get two
        // markers.
        if (p.on_front) continue;
        const double px = place(x, p.k2), py = place(y, p.aic);
        // A diamond that starts at its top corner, 6 above the point, and uses relative moves for
        // the rest, so the point is its centre.
        svg += "<path class=\"sig-point\" d=\"M" + svg_number(px) + " " + svg_number(py - 6) + "l6 6l-6 6l-6 -6z\">" +
               pair_tooltip(p.first, p.second, p.k2, p.aic) + "</path>";
    }
}

// The marker of a shown front pair: its radius, and half the widest stroke
// the page gives it (.front-point, .significant, .unfit), which it covers too.
double front_point_radius(const ReportPair& p) { return p.significant ? 5.5 : 4.0; }
double front_point_reach(const ReportPair& p) { return front_point_radius(p) + 1.2; }
constexpr double SIG_POINT_REACH = 7;   // the diamond's half diagonal, 6, and half its stroke
constexpr double REST_DOT_REACH = 1.5;  // half the stroke of .front-rest

LabelBox marker_box(double x, double y, double reach) { return {x - reach, y - reach, 2 * reach, 2 * reach}; }

void draw_front_points(std::string& svg, const std::vector<ReportPair>& front, const std::vector<size_t>& shown,
                       const Axis& x, const Axis& y) {
    for (const size_t k : shown) {
        const ReportPair& p = front[k];
        const std::string fit = fit_failed(p) ? std::string(", fit: ") + fit_description(p.facts->fit) : "";
        svg += "<circle class=\"" + std::string(p.significant ? "front-point significant" : "front-point") +
               (fit_failed(p) ? " unfit" : "") + "\" cx=\"" + svg_number(place(x, p.k2)) + "\" cy=\"" +
               svg_number(place(y, p.aic)) + "\" r=\"" + svg_number(front_point_radius(p)) + "\">" +
               pair_tooltip(p.first, p.second, p.k2, p.aic, fit) + "</circle>";
    }
}

// The index of the front pair with the smallest finite value of `score`, or
// front.size() when none is finite.
size_t best_by(const std::vector<ReportPair>& front, double ReportPair::*score) {
    // The size of the front stands for "none yet" and, at the end, for "none". The strict
    // comparison keeps the first of equal values, and infinities and NaN cannot win. Callers must
    // check the result before using it as an index.
    size_t best = front.size();
    for (size_t k = 0; k < front.size(); ++k)
        if (std::isfinite(front[k].*score) && (best == front.size() || front[k].*score < front[best].*score))
            best = k;
    return best;
}

struct Labels {
    size_t drawn = 0;
    std::vector<size_t> unplaced_best;  // a best pair inside the spans that found no free spot
    bool null_line_unnamed = false;     // the line of no association is drawn without its text
};

// The boxes of every marker drawn (the shown front points, the other front
// pairs' dots, the pairs that pass the screen off the front), which no text
// may cover. The cloud of other pairs is a texture of context, not markers.
std::vector<LabelBox> marker_boxes(const ReportContent& content, const std::vector<size_t>& shown,
                                   const std::vector<std::pair<double, double>>& rest, const Axis& x, const Axis& y) {
    std::vector<LabelBox> boxes;
    for (const size_t k : shown) {
        const ReportPair& p = content.front[k];
        boxes.push_back(marker_box(place(x, p.k2), place(y, p.aic), front_point_reach(p)));
    }
    for (const ReportSignificantPair& p : content.significant)
        if (!p.on_front) boxes.push_back(marker_box(place(x, p.k2), place(y, p.aic), SIG_POINT_REACH));
    for (const auto& cell : dot_cells(rest, REST_CELL))
        boxes.push_back(marker_box(static_cast<double>(cell.first) * REST_CELL,
                                   static_cast<double>(cell.second) * REST_CELL, REST_DOT_REACH));
    return boxes;
}

// The line at the AIC of the model without the pair, its text at the first
// of its right end, its left end or its middle, above the line or below it,
// that covers no marker and stays inside the spans (none: the line goes
// unnamed, and the caption gives its AIC). Returns the text's box, for the
// point labels to keep clear of.
std::vector<LabelBox> draw_null_line(std::string& svg, double null_aic, const Axis& x, const Axis& y,
                                     const std::vector<LabelBox>& markers, bool& unnamed) {
    if (!std::isfinite(null_aic) || band_of(y, null_aic) != INSIDE) return {};
    const double py = place(y, null_aic);
    svg += "<line class=\"null-line\" x1=\"" + svg_number(x.start) + "\" y1=\"" + svg_number(py) + "\" x2=\"" +
           svg_number(x.end) + "\" y2=\"" + svg_number(py) + "\"/>";
    const std::string text = "no association (intercept only): AIC " + format_number(null_aic);
    const double width = text_width(text, LABEL_FONT);
    const double lefts[] = {x.end - 4 - width, x.start + 4, (x.start + x.end - width) / 2};
    for (const double left : lefts)
        for (const double top : {py - 3 - LABEL_HEIGHT, py + 3}) {
            const LabelBox box{left, top, width, LABEL_HEIGHT};
            if (box.x < x.start || box.x + box.width > x.end || box.y < y.end || box.y + box.height > y.start) continue;
            if (std::any_of(markers.begin(), markers.end(), [&](const LabelBox& m) { return boxes_overlap(m, box); }))
                continue;
            svg += "<text class=\"label null-label\" x=\"" + svg_number(box.x + box.width) + "\" y=\"" +
                   svg_number(box.y + box.height - 4) + "\" text-anchor=\"end\">" + html_escape(text) + "</text>";
            return {box};
        }
    unnamed = true;
    return {};
}

// Names beside at most MAX_FRONT_LABELS of the shown points inside the
// spans: first the best pair by K2 and by AIC, then the pairs that pass the
// screen, then points spread evenly along the staircase.
Labels draw_labels(std::string& svg, const std::vector<ReportPair>& front, const std::vector<size_t>& shown,
                   const Axis& x, const Axis& y, const std::vector<LabelBox>& taken) {
    auto inside = [&](size_t k) {
        return band_of(x, front[k].k2) == INSIDE && band_of(y, front[k].aic) == INSIDE;
    };
    std::vector<size_t> order;  // the shown points inside, in ascending K2
    for (const size_t k : shown)
        if (inside(k)) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return front[a].k2 < front[b].k2; });

    std::vector<size_t> labelled;
    std::vector<bool> chosen(front.size(), false);
    auto take = [&](size_t k) {
        if (k < front.size() && !chosen[k] && inside(k) && labelled.size() < MAX_FRONT_LABELS)
            chosen[k] = true, labelled.push_back(k);
    };
    const size_t best_k2 = best_by(front, &ReportPair::k2), best_aic = best_by(front, &ReportPair::aic);
    take(best_k2);
    take(best_aic);
    const size_t mandatory = labelled.size();
    std::vector<size_t> passing;
    for (const size_t k : order)
        if (front[k].significant) passing.push_back(k);
    std::stable_sort(passing.begin(), passing.end(), [&](size_t a, size_t b) {
        return front[a].p_value < front[b].p_value;
    });
    for (const size_t k : passing) take(k);
    if (!order.empty())
        for (size_t s = 0; s < MAX_FRONT_LABELS; ++s) take(order[s * (order.size() - 1) / (MAX_FRONT_LABELS - 1)]);

    std::vector<std::pair<double, double>> points;
    std::vector<double> widths;
    for (const size_t k : labelled) {
        points.emplace_back(place(x, front[k].k2), place(y, front[k].aic));
        widths.push_back(text_width(shown_pair_name(front[k].first, front[k].second), LABEL_FONT));
    }
    const std::vector<LabelPlacement> spots =
        place_labels(points, widths, LABEL_HEIGHT, LabelBox{x.start, y.end, x.end - x.start, y.start - y.end}, taken);
    Labels result;
    for (size_t k = 0; k < labelled.size(); ++k) {
        if (!spots[k].placed) {
            if (k < mandatory) result.unplaced_best.push_back(labelled[k]);
            continue;
        }
        const LabelBox& b = spots[k].box;
        svg += "<text class=\"label\" x=\"" + svg_number(b.x) + "\" y=\"" + svg_number(b.y + b.height - 4) + "\">" +
               html_escape(shown_pair_name(front[labelled[k]].first, front[labelled[k]].second)) + "</text>";
        ++result.drawn;
    }
    return result;
}

// The shapes use the same style classes as the drawing, so the key follows a change of colours by
// itself. They are given in a box of 14 by 14 units, centred on 7, 7.
std::string swatch(const char* shape) {
    return "<svg class=\"swatch\" viewBox=\"0 0 14 14\" width=\"14\" height=\"14\" aria-hidden=\"true\">" +
           std::string(shape) + "</svg>";
}

// The front pairs drawn in a band, by name: a band holds them on one spot or
// one line, where names would cover each other.
std::string band_lists(const ReportContent& content, const std::vector<size_t>& shown, const Axis& x,
                       const Axis& y) {
    const std::vector<ReportPair>& front = content.front;
    const size_t best_k2 = best_by(front, &ReportPair::k2), best_aic = best_by(front, &ReportPair::aic);
    std::string html;
    // A pair outside both spans is listed with its AIC band.
    for (int axis_kind = 0; axis_kind < 2; ++axis_kind) {
        const Axis& axis = axis_kind == 0 ? y : x;
        for (const Band band : {LOW, HIGH, POS_INF, NOT_A_NUMBER}) {
            if (!axis.present[band] || axis.front_count[band] == 0) continue;
            auto in_this_band = [&](const ReportPair& p) {
                return axis_kind == 0 ? band_of(y, p.aic) == band
                                      : band_of(y, p.aic) == INSIDE && band_of(x, p.k2) == band;
            };
            int64_t total = 0;
            for (const ReportPair& p : front) total += in_this_band(p) ? 1 : 0;
            if (total == 0) continue;
            std::vector<size_t> named;
            for (const size_t k : {best_k2, best_aic})
                if (k < front.size() && in_this_band(front[k]) && std::find(named.begin(), named.end(), k) == named.end())
                    named.push_back(k);
            std::vector<size_t> rest;
            for (const size_t k : shown)
                if (in_this_band(front[k]) && std::find(named.begin(), named.end(), k) == named.end()) rest.push_back(k);
            std::stable_sort(rest.begin(), rest.end(), [&](size_t a, size_t b) { return front[a].k2 < front[b].k2; });
            for (const size_t k : rest)
                if (named.size() < MAX_BAND_NAMES) named.push_back(k);
            html += "<p class=\"band-list\"><strong>" +
                    html_escape(std::string(axis_kind == 0 ? "AIC " : "K2 ") + band_title(axis, band)) + "</strong>, " +
                    counted(total, "front pair", "front pairs") + ": ";
            for (size_t n = 0; n < named.size(); ++n) {
                const ReportPair& p = front[named[n]];
                html += (n > 0 ? "; " : "") + html_escape(shown_pair_name(p.first, p.second)) + " (K2 " +
                        format_number(p.k2) + ", AIC " + format_number(p.aic) +
                        (named[n] == best_k2 ? ", the smallest K2" : "") +
                        (named[n] == best_aic ? ", the smallest AIC" : "") +
                        (fit_failed(p) ? std::string(", fit: ") + fit_description(p.facts->fit) : "") + ")";
            }
            if (static_cast<int64_t>(named.size()) < total)
                html += "; and " + with_thousands(total - static_cast<int64_t>(named.size())) + " more";
            html += ".</p>";
        }
    }
    return html;
}

std::string caption(const ReportContent& content, const std::vector<size_t>& shown, const Labels& labels,
                    const Axis& x, const Axis& y) {
    const ReportRun& run = content.run;
    const size_t front_size = content.front.size();
    const bool every_pair = static_cast<int64_t>(content.sample.size() + front_size) >= run.pairs_scored;
    std::string text = "<figcaption><p><strong>Objective space.</strong> Each pair of loci is a point at its K2 score "
                       "and its AIC; smaller is better for both. ";
    text += "<span class=\"key\">" + swatch("<circle class=\"front-point\" cx=\"7\" cy=\"7\" r=\"4\"/>") +
            " the nondominated front (" + counted(static_cast<int64_t>(front_size), "pair", "pairs") +
            "), joined as a staircase</span> ";
    text += "<span class=\"key\">" +
            swatch("<circle class=\"front-point significant\" cx=\"7\" cy=\"7\" r=\"5\"/>") + " " +
            swatch("<path class=\"sig-point\" d=\"M7 1l6 6l-6 6l-6 -6z\"/>") +
            " pairs that pass the chi-square screen (on the front, elsewhere)</span> ";
    if (std::isfinite(run.null_aic))
        text += "<span class=\"key\">" + swatch("<path class=\"null-line\" d=\"M1 7h12\"/>") +
                " the AIC of the model without the pair (the intercept alone, over all samples), where a pair with "
                "no association lies" +
                (labels.null_line_unnamed ? ": " + format_number(run.null_aic) : std::string()) + "</span> ";
    if (std::any_of(shown.begin(), shown.end(), [&](size_t k) { return fit_failed(content.front[k]); }))
        text += "<span class=\"key\">" + swatch("<circle class=\"front-point unfit\" cx=\"7\" cy=\"7\" r=\"4\"/>") +
                " a pair whose logistic fit did not converge (its AIC is not that of a fitted model; the table "
                "says how the fit ended)</span> ";
    if (every_pair && !content.sample.empty()) {
        text += "<span class=\"key\">" + swatch("<path class=\"cloud\" d=\"M7 7h0\"/>") +
                " every other pair of the scan (" + with_thousands(static_cast<int64_t>(content.sample.size())) +
                ")</span>";
    } else if (!every_pair) {
        text += "<span class=\"key\">" + swatch("<path class=\"cloud\" d=\"M7 7h0\"/>") + " a sample of " +
                with_thousands(static_cast<int64_t>(content.sample.size())) + " other pairs of the " +
                with_thousands(run.pairs_scored) +
                " scored, taken at even steps through the scan and scored anew exactly, for context</span>";
    }
    text += "</p>";
    if (shown.size() < front_size) {
        text += "<p class=\"note\">The front has " + with_thousands(static_cast<int64_t>(front_size)) +
                " pairs; the page names " + with_thousands(static_cast<int64_t>(shown.size())) +
                " of them (the best pair by each score, those that pass the screen, then pairs spread evenly along "
                "the staircase, then the rest by their screen p-value) and draws the other " +
                with_thousands(static_cast<int64_t>(front_size - shown.size())) + " as " +
                swatch("<path class=\"front-rest\" d=\"M7 7h0\"/>") +
                " small dots without names. The results file and the table for programs hold every pair.</p>";
    }
    if (labels.drawn < shown.size())
        text += "<p>Names are drawn beside " + with_thousands(static_cast<int64_t>(labels.drawn)) + " of the " +
                with_thousands(static_cast<int64_t>(shown.size())) +
                " front points drawn, where they cover nothing else; every point names its pair when pointed at, "
                "and the table below lists them.</p>";
    for (const size_t k : labels.unplaced_best) {
        const ReportPair& p = content.front[k];
        text += "<p>" + std::string(k == best_by(content.front, &ReportPair::k2) ? "The smallest K2" : "The smallest AIC") +
                ": " + html_escape(shown_pair_name(p.first, p.second)) + " (K2 " + format_number(p.k2) + ", AIC " +
                format_number(p.aic) + "), with no room for its name in the drawing.</p>";
    }

    bool any_band = false;
    for (int b = LOW; b < BAND_KINDS; ++b) any_band = any_band || x.present[b] || y.present[b];
    if (any_band) {
        std::string note = "<p class=\"note\">Values beyond the axes are drawn in the shaded bands at the edges, "
                           "each marked with what it holds and how many pairs; no pair is left out, and the axes "
                           "span the front and the bulk of the other pairs.";
        if (y.present[HIGH] && std::isfinite(run.null_aic))
            note += " A logistic fit that reaches its maximum has an AIC of at most " +
                    format_number(largest_fitted_aic(run.null_aic)) +
                    " (that of the intercept alone plus 6, for three more parameters); a larger one is a fit that "
                    "diverged.";
        if (y.present[NOT_A_NUMBER] || x.present[NOT_A_NUMBER])
            note += " A pair with a NaN score is never dominated, so it is always on the front; the staircase joins "
                    "only the points inside the axes.";
        text += note + "</p>" + band_lists(content, shown, x, y);
    }
    return text + "</figcaption>";
}

}  // namespace

// AIC is twice the number of parameters minus twice the log-likelihood. Three more parameters add
// 6, and at its maximum a model that contains the intercept fits no worse than the intercept
// alone, so a null AIC of 1380 gives a ceiling of 1386. Without a finite null AIC there is no
// ceiling.
double largest_fitted_aic(double null_aic) { return std::isfinite(null_aic) ? null_aic + 6.0 : INFINITY; }

std::string render_objective_space(const ReportContent& content, const std::vector<size_t>& shown) {
    std::vector<double> front_k2s, front_aics, other_k2s, other_aics;
    for (const ReportPair& p : content.front) front_k2s.push_back(p.k2), front_aics.push_back(p.aic);
    for (const ReportPoint& p : content.sample) other_k2s.push_back(p.k2), other_aics.push_back(p.aic);
    for (const ReportSignificantPair& p : content.significant)
        if (!p.on_front) other_k2s.push_back(p.k2), other_aics.push_back(p.aic);
    Axis x, y;
    const double ceiling = largest_fitted_aic(content.run.null_aic);
    y.span = axis_span(front_aics, other_aics, ceiling,
                       std::isfinite(content.run.null_aic) ? std::vector<double>{content.run.null_aic}
                                                          : std::vector<double>{});
    // A front pair whose AIC lies in a band (a fit that diverged, NaN) does
    // not stretch the K2 axis either.
    std::vector<double> anchor_k2s;
    for (const ReportPair& p : content.front)
        if (band_of(y, p.aic) == INSIDE) anchor_k2s.push_back(p.k2);
    x.span = axis_span(anchor_k2s, other_k2s, INFINITY);
    for (size_t k = 0; k < front_k2s.size(); ++k) count(x, front_k2s[k], true), count(y, front_aics[k], true);
    for (size_t k = 0; k < other_k2s.size(); ++k) count(x, other_k2s[k], false), count(y, other_aics[k], false);
    lay_out_horizontal(x);
    lay_out_vertical(y);

    std::string svg = "<figure class=\"plot\"><svg class=\"objective-space\" viewBox=\"0 0 " + svg_number(WIDTH) +
                      " " + svg_number(HEIGHT) +
                      "\" role=\"img\" aria-label=\"K2 score against AIC of the front and a sample of other pairs\">";
    draw_bands(svg, x, y);
    draw_axes(svg, x, y);
    std::vector<std::pair<double, double>> cloud;
    for (const ReportPoint& p : content.sample) cloud.emplace_back(place(x, p.k2), place(y, p.aic));
    draw_dots(svg, "cloud", cloud, 1.0);
    std::vector<bool> is_shown(content.front.size(), false);
    for (const size_t k : shown) is_shown[k] = true;
    std::vector<std::pair<double, double>> rest;
    for (size_t k = 0; k < content.front.size(); ++k)
        if (!is_shown[k]) rest.emplace_back(place(x, content.front[k].k2), place(y, content.front[k].aic));
    // No text covers a marker: the point labels keep clear of them and of
    // the null line's text, which keeps clear of them too.
    std::vector<LabelBox> taken = marker_boxes(content, shown, rest, x, y);
    bool null_line_unnamed = false;
    for (const LabelBox& box : draw_null_line(svg, content.run.null_aic, x, y, taken, null_line_unnamed))
        taken.push_back(box);
    draw_staircase(svg, content.front, staircase_order(content.front, x, y), x, y);
    draw_dots(svg, "front-rest", rest, REST_CELL);
    draw_significant_off_front(svg, content.significant, x, y);
    draw_front_points(svg, content.front, shown, x, y);
    Labels labels = draw_labels(svg, content.front, shown, x, y, taken);
    labels.null_line_unnamed = null_line_unnamed;
    svg += "</svg>";
    return svg + caption(content, shown, labels, x, y) + "</figure>";
}
