#include "report/objective_space_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "report/label_layout.h"
#include "report/markup.h"
#include "report/report_fixture.h"
#include "report/shown_pairs.h"

namespace {

TEST(ObjectiveSpace, TicksAreRoundAndInsideTheRange) {
    struct Case {
        double lo, hi;
        int target;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0, 10, 5, {0, 2, 4, 6, 8, 10}},
        {1351.3, 1380.2, 6, {1355, 1360, 1365, 1370, 1375, 1380}},
        {-0.3, 0.31, 3, {-0.2, 0, 0.2}},
        {2759.1, 2761.9, 6, {2759.5, 2760, 2760.5, 2761, 2761.5}},
        {5, 5, 6, {}},
        {0, INFINITY, 6, {}},
        {std::nan(""), 1, 6, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = axis_ticks(c.lo, c.hi, c.target);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lo << " " << c.hi;
        for (size_t k = 0; k < ticks.size(); ++k) EXPECT_NEAR(ticks[k], c.ticks[k], 1e-9) << c.lo << " " << k;
    }
    // A tick that lands on zero by floating-point steps is written as 0.
    for (const double t : axis_ticks(-0.3, 0.31, 3))
        if (std::fabs(t) < 1e-3) {
            EXPECT_EQ(format_number(t), "0");
        }
}

TEST(ObjectiveSpace, LabelsAvoidEachOtherAndStayInTheFrame) {
    const LabelBox frame{0, 0, 400, 300};
    // Three points on one spot, one at the right edge, and then more on the
    // first spot than there are places around it.
    std::vector<std::pair<double, double>> points = {{100, 100}, {100, 100}, {100, 100}, {398, 150}};
    for (int k = 0; k < 12; ++k) points.emplace_back(100, 100);
    const std::vector<double> widths(points.size(), 60);
    const std::vector<LabelPlacement> placed = place_labels(points, widths, 13, frame);
    ASSERT_EQ(placed.size(), points.size());
    for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(placed[k].placed) << k;
    EXPECT_FALSE(placed.back().placed);
    for (size_t a = 0; a < placed.size(); ++a) {
        if (!placed[a].placed) continue;
        const LabelBox& b = placed[a].box;
        EXPECT_GE(b.x, frame.x);
        EXPECT_LE(b.x + b.width, frame.x + frame.width);
        EXPECT_GE(b.y, frame.y);
        EXPECT_LE(b.y + b.height, frame.y + frame.height);
        for (size_t c = a + 1; c < placed.size(); ++c) {
            if (!placed[c].placed) continue;
            const LabelBox& o = placed[c].box;
            const bool apart = b.x + b.width <= o.x || o.x + o.width <= b.x || b.y + b.height <= o.y ||
                               o.y + o.height <= b.y;
            EXPECT_TRUE(apart) << a << " and " << c;
        }
    }
    EXPECT_FALSE(placed[3].right_of_point);
    EXPECT_LE(placed[3].box.x + placed[3].box.width, 398.0);
}

std::vector<size_t> all_of(const ReportContent& content) {
    std::vector<size_t> all(content.front.size());
    for (size_t k = 0; k < all.size(); ++k) all[k] = k;
    return all;
}

std::vector<double> attribute_values(const std::string& svg, const std::string& element, const std::string& name) {
    std::vector<double> values;
    const std::regex pattern("<" + element + " class=\"front-point[^\"]*\"[^>]*\\b" + name + "=\"([-0-9.]+)\"");
    for (std::sregex_iterator it(svg.begin(), svg.end(), pattern), end; it != end; ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

TEST(ObjectiveSpace, EveryFrontPointIsDrawnAndNamed) {
    const ReportContent content = small_report();
    const std::string figure = render_objective_space(content, all_of(content));
    const std::string drawing = drawing_of(figure);
    EXPECT_EQ(count_of(drawing, "<circle class=\"front-point"), content.front.size());
    EXPECT_EQ(count_of(drawing, "<circle class=\"front-point significant\""), 1u);
    EXPECT_EQ(count_of(drawing, "<path class=\"sig-point\""), 1u);  // the significant pair off the front
    for (const ReportPair& p : content.front)
        EXPECT_NE(figure.find(">" + p.first + " \u00d7 " + p.second + "</text>"), std::string::npos) << p.first;
    // Smaller K2 lies left, smaller AIC lower.
    const std::vector<double> cx = attribute_values(drawing, "circle", "cx");
    const std::vector<double> cy = attribute_values(drawing, "circle", "cy");
    ASSERT_EQ(cx.size(), 3u);
    EXPECT_LT(cx[0], cx[1]);
    EXPECT_LT(cx[1], cx[2]);
    EXPECT_LT(cy[0], cy[1]);
    EXPECT_LT(cy[1], cy[2]);
    // The staircase: across at the first AIC, then down to the next point.
    EXPECT_NE(figure.find("<path class=\"stair\" d=\"M" + svg_number(cx[0]) + " " + svg_number(cy[0]) + "H" +
                          svg_number(cx[1]) + "V" + svg_number(cy[1]) + "H" + svg_number(cx[2]) + "V" +
                          svg_number(cy[2]) + "\"/>"),
              std::string::npos);
    EXPECT_EQ(figure.find("NaN"), std::string::npos);
}

TEST(ObjectiveSpace, ScoresThatAreNotFiniteGoToBandsWithANote) {
    ReportContent content = small_report();
    content.front.push_back({"rs3", "rs4", 11.0, std::nan(""), false});
    content.sample.push_back({INFINITY, 20.0});
    const std::string figure = render_objective_space(content, all_of(content));
    const std::string drawing = drawing_of(figure);
    EXPECT_EQ(count_of(drawing, "<circle class=\"front-point"), content.front.size());
    EXPECT_NE(drawing.find(">NaN</text>"), std::string::npos);
    EXPECT_NE(drawing.find(">1 front pair</text>"), std::string::npos);
    EXPECT_NE(drawing.find(">K2 +\u221e<tspan class=\"band-count\">: 1 other pair</tspan>"), std::string::npos);
    // The pair in the band is named beside the drawing, not in it.
    EXPECT_EQ(drawing.find(">rs3 \u00d7 rs4</text>"), std::string::npos);
    EXPECT_NE(figure.find("<strong>AIC NaN</strong>, 1 front pair: rs3 \u00d7 rs4 (K2 11, AIC nan)."),
              std::string::npos);
    // The NaN point sits above the span of finite values, in its band.
    const std::vector<double> cy = attribute_values(drawing, "circle", "cy");
    ASSERT_EQ(cy.size(), 4u);
    for (size_t k = 0; k < 3; ++k) EXPECT_LT(cy[3], cy[k]);
    EXPECT_FALSE(has_non_finite_attribute(figure));
}

// The y-axis tick values of a drawing (right-aligned left of the frame).
std::vector<double> aic_ticks(const std::string& drawing) {
    std::vector<double> values;
    const std::regex tick("<text class=\"tick\" x=\"[-0-9.]+\" y=\"[-0-9.]+\" dy=\"4\" text-anchor=\"end\">([^<]+)<");
    for (std::sregex_iterator it(drawing.begin(), drawing.end(), tick), end; it != end; ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

// Fits that diverged reach AICs far above any fitted model; they are
// counted in bands and leave the axis to the front and the bulk.
TEST(ObjectiveSpace, FarOffAicsAreCountedInBandsAndLeaveTheAxisToTheFront) {
    ReportContent content = small_report();
    content.run.null_aic = 31.0;
    for (int k = 0; k < 40; ++k) content.sample.push_back({11.0 + 0.1 * k, 24.0 + 0.2 * k});
    content.sample.push_back({13.0, 100000.0});
    content.sample.push_back({15.0, 50000.0});
    content.sample.push_back({14.0, INFINITY});
    content.front.push_back({"rs2", "rs3", 9.0, 99000.0, false});  // the smallest K2, with a diverged fit
    const std::string figure = render_objective_space(content, all_of(content));
    const std::string drawing = drawing_of(figure);
    const std::vector<double> ticks = aic_ticks(drawing);
    ASSERT_GE(ticks.size(), 2u);
    for (const double t : ticks) EXPECT_LT(t, 40.0) << t;
    EXPECT_LE(ticks.front(), 21.0 + (ticks[1] - ticks[0]));  // the front's smallest AIC
    EXPECT_GE(ticks.back(), 31.0);  // the null model's AIC is in view
    EXPECT_NE(drawing.find(">1 front pair, 2 others</text>"), std::string::npos);
    EXPECT_NE(drawing.find(">+\u221e</text>"), std::string::npos);
    EXPECT_NE(drawing.find(">1 other pair</text>"), std::string::npos);
    EXPECT_NE(figure.find("an AIC of at most 37"), std::string::npos);
    EXPECT_NE(figure.find("rs2 \u00d7 rs3 (K2 9, AIC 99000, the smallest K2)"), std::string::npos);
    // The line of no association lies above every point of the front inside
    // the axes, and is named.
    const std::regex line("<line class=\"null-line\" x1=\"[-0-9.]+\" y1=\"([-0-9.]+)\"");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(drawing, m, line));
    const std::vector<double> cy = attribute_values(drawing, "circle", "cy");
    ASSERT_EQ(cy.size(), 4u);
    for (size_t k = 0; k < 3; ++k) EXPECT_LT(std::stod(m[1]), cy[k]);
    EXPECT_GT(std::stod(m[1]), cy[3]);  // the diverged fit, in the band above
    EXPECT_NE(drawing.find("no association (intercept only): AIC 31</text>"), std::string::npos);
    EXPECT_FALSE(has_non_finite_attribute(figure));
}

TEST(ObjectiveSpace, CaptionSaysWhetherTheCloudIsASample) {
    ReportContent content = small_report();
    EXPECT_NE(render_objective_space(content, all_of(content)).find("every other pair of the scan (3)"), std::string::npos);
    content.run.pairs_scored = 1000000;
    EXPECT_NE(render_objective_space(content, all_of(content)).find("a sample of 3 other pairs of the 1,000,000 scored"),
              std::string::npos);
    // Every pair on the front: no cloud to speak of.
    content.sample.clear();
    content.run.pairs_scored = 3;
    const std::string bare = render_objective_space(content, all_of(content));
    EXPECT_EQ(bare.find("class=\"cloud\""), std::string::npos);
    EXPECT_NE(bare.find("joined as a staircase"), std::string::npos);
}

TEST(ObjectiveSpace, ManyFrontPointsCarryAFewNames) {
    ReportContent content = small_report();
    content.front.clear();
    for (int k = 0; k < 250; ++k)
        content.front.push_back({"a" + std::to_string(k), "b" + std::to_string(k), 100.0 + k, 500.0 - k, false});
    content.run.pairs_scored = 100000;
    const std::string figure = render_objective_space(content, all_of(content));
    EXPECT_EQ(count_of(drawing_of(figure), "<circle class=\"front-point"), 250u);
    const size_t spread = count_of(figure, "<text class=\"label\"");
    EXPECT_LE(spread, MAX_FRONT_LABELS);
    EXPECT_GT(spread, MAX_FRONT_LABELS / 2);
    EXPECT_EQ(count_of(figure, "<title>"), 250u + 1u);  // every front point and the significant pair off it
    // The first and the last point of the staircase are among the named.
    EXPECT_NE(figure.find(">a0 \u00d7 b0</text>"), std::string::npos);
    EXPECT_NE(figure.find(">a249 \u00d7 b249</text>"), std::string::npos);
    EXPECT_NE(figure.find("Names are drawn beside " + std::to_string(spread) + " of the 250"), std::string::npos);

    // Points that all sit on one line of a band: their names go to a list
    // beside the drawing instead of on top of each other.
    for (ReportPair& p : content.front) p.aic = std::nan("");
    const std::string stacked = render_objective_space(content, all_of(content));
    EXPECT_EQ(count_of(stacked, "<text class=\"label\""), 0u);
    EXPECT_NE(stacked.find("<strong>AIC NaN</strong>, 250 front pairs: a0 \u00d7 b0 (K2 100, AIC nan, the smallest "
                           "K2); a1 \u00d7 b1"),
              std::string::npos);
    const std::string list = stacked.substr(stacked.find("<p class=\"band-list\">"));
    EXPECT_EQ(count_of(list, "AIC nan"), MAX_BAND_NAMES);
    EXPECT_NE(stacked.find("; and " + std::to_string(250 - MAX_BAND_NAMES) + " more.</p>"), std::string::npos);
}

// The boxes of what a drawing marks, as its markup draws them: each front
// circle (its radius and half the widest stroke the page gives one, 2.4),
// each diamond of a pair that passes off the front (half diagonal 6, stroke
// 2), each dot of the front pairs drawn without names (stroke 3).
std::vector<LabelBox> drawn_markers(const std::string& drawing) {
    std::vector<LabelBox> boxes;
    auto add = [&](double x, double y, double reach) { boxes.push_back({x - reach, y - reach, 2 * reach, 2 * reach}); };
    const std::regex circle("<circle class=\"front-point[^\"]*\" cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" r=\"([-0-9.]+)\"");
    for (std::sregex_iterator it(drawing.begin(), drawing.end(), circle), end; it != end; ++it)
        add(std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]) + 1.2);
    const std::regex diamond("<path class=\"sig-point\" d=\"M([-0-9.]+) ([-0-9.]+)l6 6");
    for (std::sregex_iterator it(drawing.begin(), drawing.end(), diamond), end; it != end; ++it)
        add(std::stod((*it)[1]), std::stod((*it)[2]) + 6, 7);
    const std::regex rest_path("<path class=\"front-rest\" d=\"([^\"]*)\"");
    std::smatch path;
    if (std::regex_search(drawing, path, rest_path)) {
        const std::string d = path[1];
        const std::regex dot("M([-0-9.]+) ([-0-9.]+)h0");
        for (std::sregex_iterator it(d.begin(), d.end(), dot), end; it != end; ++it)
            add(std::stod((*it)[1]), std::stod((*it)[2]), 1.5);
    }
    return boxes;
}

// The boxes of the drawing's labels of 11-unit text: from 11 above the
// baseline to 4 below it, as wide as the layout's generous estimate.
std::vector<LabelBox> drawn_labels(const std::string& drawing) {
    std::vector<LabelBox> boxes;
    const std::regex label("<text class=\"label[^\"]*\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"( text-anchor=\"end\")?>([^<]*)<");
    for (std::sregex_iterator it(drawing.begin(), drawing.end(), label), end; it != end; ++it) {
        const double width = text_width((*it)[4], 11);
        const double x = std::stod((*it)[1]), baseline = std::stod((*it)[2]);
        boxes.push_back({(*it)[3].matched ? x - width : x, baseline - 11, width, 15});
    }
    return boxes;
}

// A front of `size` pairs as a scan gives them: a staircase with steps of
// uneven length, runs of pairs on one spot, every seventh passing the
// screen, every fifth with a failed fit, a few with a NaN AIC, and pairs
// that pass off the front close beside it; a cloud above.
ReportContent generated_front(int size) {
    ReportContent content = small_report();
    content.front.clear();
    content.significant.clear();
    content.sample.clear();
    PairFollowUp failed;
    failed.fit = FitStatus::separation;
    const auto unfit = std::make_shared<const PairFollowUp>(failed);
    double k2 = 1000, aic = 600;
    for (int k = 0; k < size; ++k) {
        if (k % 4 != 3) k2 += 0.5 + (k * 7919 % 13) * 0.4, aic -= 0.3 + (k * 104729 % 11) * 0.35;
        const double pair_aic = k % 37 == 36 ? NAN : aic;
        ReportPair pair{"rs" + std::to_string(1000 + k), "rs" + std::to_string(5000 + 3 * k), k2, pair_aic,
                        k % 7 == 2, 1e-9 * (k % 7 + 1)};
        if (k % 5 == 1) pair.facts = unfit;
        content.front.push_back(pair);
        if (k % 9 == 4)
            content.significant.push_back({"rs" + std::to_string(k), "rs" + std::to_string(k + 1), 50.0, 1e-10,
                                           k2 + 1.5, aic + 1.0, false});
    }
    for (int k = 0; k < 2000; ++k) content.sample.push_back({1000 + (k % 97) * (k2 - 1000) / 96.0, aic + (k * 31 % 200)});
    content.significant_total = static_cast<int64_t>(content.significant.size());
    content.run.null_aic = aic + 150;
    content.run.pairs_scored = 1000000;
    return content;
}

// No text of the drawing's labels (the pairs' names, the line of no
// association's) covers a marker, on fronts from one pair to thousands;
// names are still drawn.
TEST(ObjectiveSpace, NoLabelCoversAMarker) {
    for (const int size : {1, 2, 5, 12, 40, 150, 499, 800, 3000}) {
        const ReportContent content = generated_front(size);
        const std::vector<size_t> shown = select_shown_front(content.front, MAX_SHOWN_PAIRS);
        const std::string drawing = drawing_of(render_objective_space(content, shown));
        const std::vector<LabelBox> markers = drawn_markers(drawing);
        const std::vector<LabelBox> labels = drawn_labels(drawing);
        EXPECT_GE(markers.size(), std::min<size_t>(shown.size(), MAX_SHOWN_PAIRS)) << size;
        EXPECT_GE(labels.size(), size < 3 ? 1u : 3u) << size;
        for (const LabelBox& label : labels)
            for (const LabelBox& marker : markers)
                EXPECT_FALSE(boxes_overlap(label, marker))
                    << size << " pairs: a label at " << label.x << "," << label.y << " (" << label.width
                    << " wide) covers a marker at " << marker.x << "," << marker.y;
    }
}

// The layout keeps its labels off the boxes it is given to keep clear of:
// the markers, as render_objective_space passes them.
TEST(ObjectiveSpace, LabelsKeepClearOfTheBoxesTheyAreGiven) {
    const LabelBox frame{0, 0, 400, 300};
    const std::vector<std::pair<double, double>> points = {{100, 100}, {200, 150}};
    const std::vector<double> widths(points.size(), 60);
    // Markers on the first two spots of each point: right of it, above and
    // below its line.
    std::vector<LabelBox> markers;
    for (const auto& p : points) {
        markers.push_back({p.first + 20, p.second - 10, 3, 3});
        markers.push_back({p.first + 20, p.second + 10, 3, 3});
    }
    const std::vector<LabelPlacement> placed = place_labels(points, widths, 13, frame, markers);
    for (size_t k = 0; k < placed.size(); ++k) {
        ASSERT_TRUE(placed[k].placed) << k;
        EXPECT_FALSE(placed[k].right_of_point) << k;
        for (const LabelBox& m : markers) EXPECT_FALSE(boxes_overlap(placed[k].box, m)) << k;
    }
}

}  // namespace

