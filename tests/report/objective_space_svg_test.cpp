#include "report/objective_space_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "report/markup.h"
#include "report/report_fixture.h"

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

std::vector<double> attribute_values(const std::string& svg, const std::string& element, const std::string& name) {
    std::vector<double> values;
    const std::regex pattern("<" + element + " class=\"front-point[^\"]*\"[^>]*\\b" + name + "=\"([-0-9.]+)\"");
    for (std::sregex_iterator it(svg.begin(), svg.end(), pattern), end; it != end; ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

TEST(ObjectiveSpace, EveryFrontPointIsDrawnAndNamed) {
    const ReportContent content = small_report();
    const std::string figure = render_objective_space(content);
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
    const std::string figure = render_objective_space(content);
    const std::string drawing = drawing_of(figure);
    EXPECT_EQ(count_of(drawing, "<circle class=\"front-point"), content.front.size());
    EXPECT_NE(figure.find(">NaN</text>"), std::string::npos);
    EXPECT_NE(figure.find(">+\u221e</text>"), std::string::npos);
    EXPECT_NE(figure.find("(1 on the front, 1 elsewhere)"), std::string::npos);
    // The NaN point sits above the frame of finite values, in its band.
    const std::vector<double> cy = attribute_values(drawing, "circle", "cy");
    ASSERT_EQ(cy.size(), 4u);
    for (size_t k = 0; k < 3; ++k) EXPECT_LT(cy[3], cy[k]);
    EXPECT_FALSE(has_non_finite_attribute(figure));
}

TEST(ObjectiveSpace, CaptionSaysWhetherTheCloudIsASample) {
    ReportContent content = small_report();
    EXPECT_NE(render_objective_space(content).find("every other pair of the scan (3)"), std::string::npos);
    content.run.pairs_scored = 1000000;
    EXPECT_NE(render_objective_space(content).find("a sample of 3 other pairs of the 1,000,000 scored"),
              std::string::npos);
    // Every pair on the front: no cloud to speak of.
    content.sample.clear();
    content.run.pairs_scored = 3;
    const std::string bare = render_objective_space(content);
    EXPECT_EQ(bare.find("class=\"cloud\""), std::string::npos);
    EXPECT_NE(bare.find("joined as a staircase"), std::string::npos);
}

TEST(ObjectiveSpace, ManyFrontPointsCarryAFewNames) {
    ReportContent content = small_report();
    content.front.clear();
    for (int k = 0; k < 250; ++k)
        content.front.push_back({"a" + std::to_string(k), "b" + std::to_string(k), 100.0 + k, 500.0 - k, false});
    content.run.pairs_scored = 100000;
    const std::string figure = render_objective_space(content);
    EXPECT_EQ(count_of(drawing_of(figure), "<circle class=\"front-point"), 250u);
    const size_t spread = count_of(figure, "<text class=\"label\"");
    EXPECT_LE(spread, MAX_FRONT_LABELS);
    EXPECT_GT(spread, MAX_FRONT_LABELS / 2);
    EXPECT_EQ(count_of(figure, "<title>"), 250u + 1u);  // every front point and the significant pair off it
    // The first and the last point of the staircase are among the named.
    EXPECT_NE(figure.find(">a0 \u00d7 b0</text>"), std::string::npos);
    EXPECT_NE(figure.find(">a249 \u00d7 b249</text>"), std::string::npos);
    EXPECT_NE(figure.find("Names are shown beside " + std::to_string(spread) + " of the 250"), std::string::npos);

    // Points that all sit on one spot: the names that fit, none drawn over
    // another.
    for (ReportPair& p : content.front) p.k2 = 100.0, p.aic = std::nan("");
    const std::string stacked = render_objective_space(content);
    const size_t labels = count_of(stacked, "<text class=\"label\"");
    EXPECT_GT(labels, 0u);
    EXPECT_LT(labels, MAX_FRONT_LABELS);
    EXPECT_NE(stacked.find("Names are shown beside " + std::to_string(labels) + " of the 250"), std::string::npos);
}

}  // namespace
