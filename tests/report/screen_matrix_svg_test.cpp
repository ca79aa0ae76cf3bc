/*
 * Tests the matrix of pairwise p-values drawn as SVG: which loci get a row and column, how a
 * scaled value becomes a colour, and what markup comes out. Screens are built by hand or taken
 * from the shared fixture, rendered to a string, and checked by counting elements and searching
 * for captions. The p-values lie in one flat list whose order has to match the order of the loci,
 * so the builder below fixes that order for the tests that use it.
 */
#include "report/screen_matrix_svg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/combinations.h"
#include "report/report_fixture.h"

namespace {

// A screen of `u` loci named L0, L1, ... with p(i, j) from `p_of`.
template <typename P>
ReportScreen screen_of(size_t u, P p_of, double threshold = 1e-4) {
    // The p-values are the upper triangle row by row, u * (u - 1) / 2 of them. With four loci the
    // order is (0,1) (0,2) (0,3) (1,2) (1,3) (2,3), so (1,2) sits at index 3. Zero or one locus
    // gives an empty list.
    ReportScreen screen;
    for (size_t i = 0; i < u; ++i) screen.loci.push_back("L" + std::to_string(i));
    for (size_t i = 0; i < u; ++i)
        for (size_t j = i + 1; j < u; ++j) screen.p_values.push_back(p_of(i, j));
    screen.threshold = threshold;
    return screen;
}

TEST(ScreenMatrix, AllLociUpToTheLimitElseThoseWithTheSmallestPValues) {
    const double nan = std::nan("");
    // Every pair has p = 0.5 except (1, 4) = 1e-9, (2, 3) = 1e-3 and any pair
    // of locus 0, which is NaN.
    auto p_of = [&](size_t i, size_t j) {
        if (i == 0) return nan;
        if (i == 1 && j == 4) return 1e-9;
        if (i == 2 && j == 3) return 1e-3;
        return 0.5;
    };
    const ReportScreen screen = screen_of(6, p_of);
    // The limit equals the number of loci, so nothing is ranked and even locus 0 without a usable
    // p-value stays.
    EXPECT_EQ(select_matrix_loci(screen, 6), (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(select_matrix_loci(screen, 2), (std::vector<size_t>{1, 4}));
    // Loci are ranked by the smallest p-value among their pairs: 1 and 4 enter with 1e-9, then 2
    // and 3 with 1e-3. The result is in locus order, not in rank order.
    EXPECT_EQ(select_matrix_loci(screen, 4), (std::vector<size_t>{1, 2, 3, 4}));
    // Ties at 0.5 go to the locus that comes first; locus 0 has no p-value.
    EXPECT_EQ(select_matrix_loci(screen, 5), (std::vector<size_t>{1, 2, 3, 4, 5}));
}

// Values outside 0 to 1 are clamped to the nearer end, and NaN takes the colour of the low end.
TEST(ScreenMatrix, ColourScaleRunsFromNearWhiteToDarkBlue) {
    EXPECT_EQ(scale_colour(0.0), "#f7fbff");
    EXPECT_EQ(scale_colour(1.0), "#08306b");
    EXPECT_EQ(scale_colour(0.5), "#6baed6");
    EXPECT_EQ(scale_colour(-3.0), "#f7fbff");
    EXPECT_EQ(scale_colour(7.0), "#08306b");
    EXPECT_EQ(scale_colour(std::nan("")), "#f7fbff");
}

TEST(ScreenMatrix, OneCellPerPairAndTheSignificantOutlined) {
    const ReportContent content = small_report();
    const std::string figure = render_screen_matrix(content.screen);
    // The closing quote in the needle excludes rectangles with a second class. Six pairs give six
    // plain cells, so the outlines of significant pairs are extra rectangles over them.
    EXPECT_EQ(count_of(figure, "<rect class=\"cell\""), 6u);
    // (rs1, rs3) and (rs3, rs4) lie below 0.05 / 6; (rs2, rs4) at 0.03 does not.
    EXPECT_EQ(count_of(figure, "<rect class=\"cell significant\""), 2u + 1u);  // two cells and the legend key
    EXPECT_NE(figure.find("<title>rs1 \u00d7 rs3: p = 1e-06, passes the screen</title>"), std::string::npos);
    EXPECT_NE(figure.find("<title>rs2 \u00d7 rs4: p = 0.03</title>"), std::string::npos);
    EXPECT_NE(figure.find("Bonferroni threshold: p &lt; 0.00833333"), std::string::npos);
    // Rows name loci 2..4, columns loci 1..3.
    EXPECT_EQ(count_of(figure, "text-anchor=\"end\">rs1</text>"), 1u);
    EXPECT_EQ(count_of(figure, "text-anchor=\"end\">rs4</text>"), 1u);
    // Inner loci are named twice, once as a row and once as a column, while the first is only a
    // column and the last only a row.
    EXPECT_EQ(count_of(figure, "text-anchor=\"end\">rs2</text>"), 2u);
}

TEST(ScreenMatrix, EdgeCases) {
    struct Case {
        const char* what;
        ReportScreen screen;
        size_t cells;
        std::string note;
    };
    const double nan = std::nan("");
    // In "p = 0" the pairs (0,1) and (0,2) are zero, hence 2 in the note; in "NaN" only (1,2) is
    // affected. Beyond the limit 60 loci are drawn, which makes 60 * 59 / 2 = 1770 cells.
    const Case cases[] = {
        {"no loci", screen_of(0, [](size_t, size_t) { return 0.5; }), 0, "The front has no loci"},
        {"one locus", screen_of(1, [](size_t, size_t) { return 0.5; }), 0, "The front has one locus"},
        {"one pair", screen_of(2, [](size_t, size_t) { return 0.5; }), 1, "Every pair of the front's 2 loci"},
        {"p = 0", screen_of(3, [](size_t i, size_t) { return i == 0 ? 0.0 : 0.5; }), 3, "2 pairs have p = 0"},
        {"NaN", screen_of(3, [&](size_t i, size_t) { return i == 1 ? nan : 0.5; }), 3,
         "1 pair has a p-value that is not a number"},
        {"beyond the limit",
         screen_of(200, [](size_t i, size_t j) { return 1.0 / (1.0 + static_cast<double>(i * j)); }),
         MAX_MATRIX_LOCI * (MAX_MATRIX_LOCI - 1) / 2, "The front has 200 loci; the matrix shows the 60"},
    };
    for (const Case& c : cases) {
        const std::string figure = render_screen_matrix(c.screen);
        // A cell without a number has its own class, so both counts are needed to reach the number
        // of pairs.
        EXPECT_EQ(count_of(figure, "<rect class=\"cell\"") + count_of(figure, "<rect class=\"cell nan\""), c.cells)
            << c.what;
        EXPECT_NE(figure.find(c.note), std::string::npos) << c.what << "\n" << figure.substr(0, 400);
        EXPECT_FALSE(has_non_finite_attribute(figure)) << c.what;
    }
}

}  // namespace
