#include "report/objective_space_svg.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "report/markup.h"

namespace {

constexpr double WIDTH = 820;
constexpr double HEIGHT = 540;
constexpr double FRAME_LEFT = 84;
constexpr double FRAME_RIGHT = WIDTH - 16;
constexpr double FRAME_TOP = 14;
constexpr double FRAME_BOTTOM = HEIGHT - 52;
constexpr double BAND = 34;  // width of a band for scores that are not finite
constexpr double LABEL_FONT = 11;

// One axis: finite values map linearly onto [start, end]; minus infinity,
// plus infinity and NaN each get a band of their own when some value needs it.
struct Axis {
    double lo = 0.0, hi = 1.0;
    double start = 0.0, end = 1.0;
    bool has_neg_inf = false, has_pos_inf = false, has_nan = false;
    double neg_inf = 0.0, pos_inf = 0.0, nan = 0.0;  // band centres
};

double place(const Axis& axis, double value) {
    if (std::isnan(value)) return axis.nan;
    if (value == INFINITY) return axis.pos_inf;
    if (value == -INFINITY) return axis.neg_inf;
    return axis.start + (value - axis.lo) / (axis.hi - axis.lo) * (axis.end - axis.start);
}

// The finite range of `values`, padded so that no point sits on the frame.
void set_range(Axis& axis, const std::vector<double>& values) {
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (const double v : values) {
        if (std::isnan(v)) axis.has_nan = true;
        else if (v == INFINITY) axis.has_pos_inf = true;
        else if (v == -INFINITY) axis.has_neg_inf = true;
        else if (!any) lo = hi = v, any = true;
        else lo = std::min(lo, v), hi = std::max(hi, v);
    }
    if (!any) {
        axis.lo = 0.0, axis.hi = 1.0;
        return;
    }
    double pad = (hi - lo) * 0.05;
    if (!(pad > 0.0) || !std::isfinite(pad)) pad = std::max(std::fabs(lo) * 0.01, 0.5);
    axis.lo = lo - pad;
    axis.hi = hi + pad;
    if (!std::isfinite(axis.hi - axis.lo)) axis.lo = lo, axis.hi = hi;
}

// Horizontal: minus infinity left of the finite span, plus infinity and NaN
// right of it.
void lay_out_horizontal(Axis& axis) {
    double left = FRAME_LEFT, right = FRAME_RIGHT;
    if (axis.has_neg_inf) axis.neg_inf = left + BAND / 2, left += BAND;
    if (axis.has_nan) axis.nan = right - BAND / 2, right -= BAND;
    if (axis.has_pos_inf) axis.pos_inf = right - BAND / 2, right -= BAND;
    axis.start = left, axis.end = right;
}

// Vertical, values growing upwards: minus infinity below the finite span,
// plus infinity and NaN above it.
void lay_out_vertical(Axis& axis) {
    double bottom = FRAME_BOTTOM, top = FRAME_TOP;
    if (axis.has_neg_inf) axis.neg_inf = bottom - BAND / 2, bottom -= BAND;
    if (axis.has_nan) axis.nan = top + BAND / 2, top += BAND;
    if (axis.has_pos_inf) axis.pos_inf = top + BAND / 2, top += BAND;
    axis.start = bottom, axis.end = top;
}

bool finite_pair(double k2, double aic) { return std::isfinite(k2) && std::isfinite(aic); }

std::string pair_name(const std::string& first, const std::string& second) {
    return first + " \u00d7 " + second;
}

std::string pair_tooltip(const std::string& first, const std::string& second, double k2, double aic) {
    return "<title>" + html_escape(pair_name(first, second)) + ": K2 " + format_number(k2) + ", AIC " +
           format_number(aic) + "</title>";
}

void draw_bands(std::string& svg, const Axis& x, const Axis& y) {
    auto vertical_band = [&](double centre, const char* label) {
        svg += "<rect class=\"band\" x=\"" + svg_number(centre - BAND / 2) + "\" y=\"" + svg_number(FRAME_TOP) +
               "\" width=\"" + svg_number(BAND) + "\" height=\"" + svg_number(FRAME_BOTTOM - FRAME_TOP) + "\"/>";
        svg += "<text class=\"tick band-label\" x=\"" + svg_number(centre) + "\" y=\"" +
               svg_number(FRAME_BOTTOM + 16) + "\" text-anchor=\"middle\">" + label + "</text>";
    };
    auto horizontal_band = [&](double centre, const char* label) {
        svg += "<rect class=\"band\" x=\"" + svg_number(FRAME_LEFT) + "\" y=\"" + svg_number(centre - BAND / 2) +
               "\" width=\"" + svg_number(FRAME_RIGHT - FRAME_LEFT) + "\" height=\"" + svg_number(BAND) + "\"/>";
        svg += "<text class=\"tick band-label\" x=\"" + svg_number(FRAME_LEFT - 6) + "\" y=\"" +
               svg_number(centre + 4) + "\" text-anchor=\"end\">" + label + "</text>";
    };
    if (x.has_neg_inf) vertical_band(x.neg_inf, "\u2212\u221e");
    if (x.has_pos_inf) vertical_band(x.pos_inf, "+\u221e");
    if (x.has_nan) vertical_band(x.nan, "NaN");
    if (y.has_neg_inf) horizontal_band(y.neg_inf, "\u2212\u221e");
    if (y.has_pos_inf) horizontal_band(y.pos_inf, "+\u221e");
    if (y.has_nan) horizontal_band(y.nan, "NaN");
}

void draw_axes(std::string& svg, const Axis& x, const Axis& y) {
    for (const double t : axis_ticks(x.lo, x.hi, 7)) {
        const std::string px = svg_number(place(x, t));
        svg += "<line class=\"grid\" x1=\"" + px + "\" y1=\"" + svg_number(y.end) + "\" x2=\"" + px + "\" y2=\"" +
               svg_number(y.start) + "\"/>";
        svg += "<text class=\"tick\" x=\"" + px + "\" y=\"" + svg_number(FRAME_BOTTOM + 16) +
               "\" text-anchor=\"middle\">" + format_number(t) + "</text>";
    }
    for (const double t : axis_ticks(y.lo, y.hi, 6)) {
        const std::string py = svg_number(place(y, t));
        svg += "<line class=\"grid\" x1=\"" + svg_number(x.start) + "\" y1=\"" + py + "\" x2=\"" +
               svg_number(x.end) + "\" y2=\"" + py + "\"/>";
        svg += "<text class=\"tick\" x=\"" + svg_number(FRAME_LEFT - 6) + "\" y=\"" + py +
               "\" dy=\"4\" text-anchor=\"end\">" + format_number(t) + "</text>";
    }
    svg += "<rect class=\"frame\" x=\"" + svg_number(FRAME_LEFT) + "\" y=\"" + svg_number(FRAME_TOP) +
           "\" width=\"" + svg_number(FRAME_RIGHT - FRAME_LEFT) + "\" height=\"" +
           svg_number(FRAME_BOTTOM - FRAME_TOP) + "\"/>";
    svg += "<text class=\"axis-title\" x=\"" + svg_number((FRAME_LEFT + FRAME_RIGHT) / 2) + "\" y=\"" +
           svg_number(HEIGHT - 12) + "\" text-anchor=\"middle\">K2 score (smaller is better)</text>";
    svg += "<text class=\"axis-title\" transform=\"translate(16 " + svg_number((FRAME_TOP + FRAME_BOTTOM) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">AIC (smaller is better)</text>";
}

// Every point as a zero-length round-capped stroke: one path instead of
// thousands of elements.
void draw_cloud(std::string& svg, const std::vector<ReportPoint>& sample, const Axis& x, const Axis& y) {
    if (sample.empty()) return;
    svg += "<path class=\"cloud\" d=\"";
    for (const ReportPoint& p : sample)
        svg += "M" + svg_number(place(x, p.k2)) + " " + svg_number(place(y, p.aic)) + "h0";
    svg += "\"/>";
}

// Front points with finite scores in ascending K2 (so descending AIC).
std::vector<const ReportPair*> staircase_order(const std::vector<ReportPair>& front) {
    std::vector<const ReportPair*> order;
    for (const ReportPair& p : front)
        if (finite_pair(p.k2, p.aic)) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const ReportPair* a, const ReportPair* b) {
        return a->k2 < b->k2 || (a->k2 == b->k2 && a->aic < b->aic);
    });
    return order;
}

// The boundary of the region the front dominates: from each point along its
// AIC to the next point's K2, then down to that point.
void draw_staircase(std::string& svg, const std::vector<const ReportPair*>& order, const Axis& x, const Axis& y) {
    if (order.size() < 2) return;
    svg += "<path class=\"stair\" d=\"M" + svg_number(place(x, order[0]->k2)) + " " +
           svg_number(place(y, order[0]->aic));
    for (size_t i = 1; i < order.size(); ++i)
        svg += "H" + svg_number(place(x, order[i]->k2)) + "V" + svg_number(place(y, order[i]->aic));
    svg += "\"/>";
}

void draw_significant_off_front(std::string& svg, const std::vector<ReportSignificantPair>& significant,
                                const Axis& x, const Axis& y) {
    for (const ReportSignificantPair& p : significant) {
        if (p.on_front) continue;
        const double px = place(x, p.k2), py = place(y, p.aic);
        svg += "<path class=\"sig-point\" d=\"M" + svg_number(px) + " " + svg_number(py - 6) + "l6 6l-6 6l-6 -6z\">" +
               pair_tooltip(p.first, p.second, p.k2, p.aic) + "</path>";
    }
}

void draw_front_points(std::string& svg, const std::vector<ReportPair>& front, const Axis& x, const Axis& y) {
    for (const ReportPair& p : front) {
        svg += "<circle class=\"" + std::string(p.significant ? "front-point significant" : "front-point") +
               "\" cx=\"" + svg_number(place(x, p.k2)) + "\" cy=\"" + svg_number(place(y, p.aic)) + "\" r=\"" +
               (p.significant ? "5.5" : "4") + "\">" + pair_tooltip(p.first, p.second, p.k2, p.aic) +
               "</circle>";
    }
}

// Names beside at most MAX_FRONT_LABELS points, spread evenly along the
// staircase and then over the points that are not finite. Returns the number
// drawn.
size_t draw_labels(std::string& svg, const std::vector<ReportPair>& front, const std::vector<const ReportPair*>& order,
                 const Axis& x, const Axis& y) {
    std::vector<const ReportPair*> all = order;
    for (const ReportPair& p : front)
        if (!finite_pair(p.k2, p.aic)) all.push_back(&p);
    std::vector<const ReportPair*> labelled;
    if (all.size() <= MAX_FRONT_LABELS) {
        labelled = all;
    } else {
        for (size_t k = 0; k < MAX_FRONT_LABELS; ++k)
            labelled.push_back(all[k * (all.size() - 1) / (MAX_FRONT_LABELS - 1)]);
    }
    std::vector<std::pair<double, double>> points;
    std::vector<double> widths;
    for (const ReportPair* p : labelled) {
        points.emplace_back(place(x, p->k2), place(y, p->aic));
        widths.push_back(static_cast<double>(display_length(pair_name(p->first, p->second))) * LABEL_FONT * 0.58);
    }
    const std::vector<LabelPlacement> spots =
        place_labels(points, widths, LABEL_FONT + 2, LabelBox{FRAME_LEFT, FRAME_TOP, FRAME_RIGHT - FRAME_LEFT,
                                                              FRAME_BOTTOM - FRAME_TOP});
    size_t drawn = 0;
    for (size_t k = 0; k < labelled.size(); ++k) {
        if (!spots[k].placed) continue;
        const LabelBox& b = spots[k].box;
        svg += "<text class=\"label\" x=\"" + svg_number(b.x) + "\" y=\"" + svg_number(b.y + b.height - 3) + "\">" +
               html_escape(pair_name(labelled[k]->first, labelled[k]->second)) + "</text>";
        ++drawn;
    }
    return drawn;
}

size_t count_not_finite(const std::vector<ReportPair>& front) {
    return static_cast<size_t>(
        std::count_if(front.begin(), front.end(), [](const ReportPair& p) { return !finite_pair(p.k2, p.aic); }));
}

std::string swatch(const char* shape) {
    return "<svg class=\"swatch\" viewBox=\"0 0 14 14\" width=\"14\" height=\"14\" aria-hidden=\"true\">" +
           std::string(shape) + "</svg>";
}

std::string caption(const ReportContent& content, size_t labels) {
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
    if (labels < front_size)
        text += " Names are shown beside " + with_thousands(static_cast<int64_t>(labels)) + " of the " +
                with_thousands(static_cast<int64_t>(front_size)) +
                " front points, where they do not cover each other; every point names its pair when pointed at, "
                "and the table below lists them all.";
    text += "</p>";

    size_t other_not_finite = 0;
    for (const ReportPoint& p : content.sample) other_not_finite += finite_pair(p.k2, p.aic) ? 0 : 1;
    for (const ReportSignificantPair& p : content.significant)
        other_not_finite += (!p.on_front && !finite_pair(p.k2, p.aic)) ? 1 : 0;
    const size_t front_not_finite = count_not_finite(content.front);
    if (front_not_finite + other_not_finite > 0) {
        text += "<p class=\"note\">Scores that are not finite are drawn in the shaded bands beyond the axes, "
                "marked NaN, +\u221e or \u2212\u221e, at their other score (" +
                with_thousands(static_cast<int64_t>(front_not_finite)) + " on the front, " +
                with_thousands(static_cast<int64_t>(other_not_finite)) +
                " elsewhere). A pair with a NaN score is never dominated, so it is always on the front; "
                "the staircase joins only the finite points.</p>";
    }
    return text + "</figcaption>";
}

}  // namespace

std::vector<double> axis_ticks(double lo, double hi, int target) {
    std::vector<double> ticks;
    const double span = hi - lo;
    if (!std::isfinite(span) || !(span > 0.0) || target < 1) return ticks;
    const double rough = span / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / magnitude;
    const double step = (residual < 1.5 ? 1.0 : residual < 3.0 ? 2.0 : residual < 7.0 ? 5.0 : 10.0) * magnitude;
    const double first = std::ceil(lo / step);
    for (int k = 0; k <= 4 * target + 2; ++k) {
        const double t = (first + k) * step;
        if (t > hi + step * 1e-9) break;
        // A tick that rounds to zero is zero, not 1e-17.
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    }
    return ticks;
}

std::vector<LabelPlacement> place_labels(const std::vector<std::pair<double, double>>& points,
                                         const std::vector<double>& widths, double height, const LabelBox& frame) {
    // Spots around the point: beside it, above, below, then further away.
    struct Spot {
        double dx, dy;  // from the point to the box's near corner at the baseline side
        bool right;
    };
    const Spot spots[] = {{7, -4, true},  {7, 4 + height, true},  {-7, -4, false}, {-7, 4 + height, false},
                          {7, -18, true}, {7, 18 + height, true}, {-7, -18, false}, {-7, 18 + height, false},
                          {7, -32, true}, {7, 32 + height, true}, {-7, -32, false}, {-7, 32 + height, false}};
    auto box_at = [&](size_t k, const Spot& s) {
        const double left = s.right ? points[k].first + s.dx : points[k].first + s.dx - widths[k];
        return LabelBox{left, points[k].second + s.dy - height, widths[k], height};
    };
    auto overlaps = [](const LabelBox& a, const LabelBox& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    auto inside = [&](const LabelBox& b) {
        return b.x >= frame.x && b.y >= frame.y && b.x + b.width <= frame.x + frame.width &&
               b.y + b.height <= frame.y + frame.height;
    };
    std::vector<LabelPlacement> placed;
    for (size_t k = 0; k < points.size(); ++k) {
        LabelPlacement chosen{false, box_at(k, spots[0]), spots[0].right};
        for (const Spot& s : spots) {
            const LabelBox b = box_at(k, s);
            if (!inside(b)) continue;
            if (std::any_of(placed.begin(), placed.end(),
                            [&](const LabelPlacement& p) { return p.placed && overlaps(p.box, b); }))
                continue;
            chosen = LabelPlacement{true, b, s.right};
            break;
        }
        placed.push_back(chosen);
    }
    return placed;
}

std::string render_objective_space(const ReportContent& content) {
    std::vector<double> k2s, aics;
    for (const ReportPair& p : content.front) k2s.push_back(p.k2), aics.push_back(p.aic);
    for (const ReportPoint& p : content.sample) k2s.push_back(p.k2), aics.push_back(p.aic);
    for (const ReportSignificantPair& p : content.significant) k2s.push_back(p.k2), aics.push_back(p.aic);
    Axis x, y;
    set_range(x, k2s);
    set_range(y, aics);
    lay_out_horizontal(x);
    lay_out_vertical(y);

    std::string svg = "<figure class=\"plot\"><svg class=\"objective-space\" viewBox=\"0 0 " + svg_number(WIDTH) +
                      " " + svg_number(HEIGHT) +
                      "\" role=\"img\" aria-label=\"K2 score against AIC of the front and a sample of other pairs\">";
    draw_bands(svg, x, y);
    draw_axes(svg, x, y);
    draw_cloud(svg, content.sample, x, y);
    const std::vector<const ReportPair*> order = staircase_order(content.front);
    draw_staircase(svg, order, x, y);
    draw_significant_off_front(svg, content.significant, x, y);
    draw_front_points(svg, content.front, x, y);
    const size_t labels = draw_labels(svg, content.front, order, x, y);
    svg += "</svg>";
    return svg + caption(content, labels) + "</figure>";
}
