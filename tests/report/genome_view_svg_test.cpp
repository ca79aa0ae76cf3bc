#include "report/genome_view_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "report/report_fixture.h"
#include "report/shown_pairs.h"

namespace {

TEST(GenomeView, ChromosomesInFileOrderWithTheSpanOfTheirPositions) {
    ReportGenome genome;
    genome.chromosomes = {"2", "2", "1", "X", "2", "1"};
    genome.positions = {500, 100, 7000, 42, 900, 3000};
    const std::vector<ChromosomeSpan> spans = chromosome_spans(genome);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].name, "2");
    EXPECT_EQ(spans[0].first_position, 100);
    EXPECT_EQ(spans[0].last_position, 900);
    EXPECT_EQ(spans[1].name, "1");
    EXPECT_EQ(spans[1].first_position, 3000);
    EXPECT_EQ(spans[1].last_position, 7000);
    EXPECT_EQ(spans[2].name, "X");
    EXPECT_EQ(spans[2].first_position, spans[2].last_position);
    EXPECT_EQ(spans[0].loci, 3);
    EXPECT_EQ(spans[1].loci, 2);
    EXPECT_EQ(spans[2].loci, 1);
    EXPECT_TRUE(positions_known(spans));

    const std::vector<double> starts = chromosome_starts(spans, 600);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts.front(), 0.0);
    EXPECT_EQ(starts.back(), 600.0);
    for (size_t k = 0; k + 1 < starts.size(); ++k) EXPECT_LT(starts[k], starts[k + 1]);
    // Widths by base pairs, each from 0 to the chromosome's last locus (900
    // and 7000); a chromosome of 42 base pairs still gets its hundredth of
    // the whole (7942 / 100).
    EXPECT_NEAR((starts[2] - starts[1]) / (starts[1] - starts[0]), 7000.0 / 900.0, 1e-9);
    EXPECT_NEAR((starts[3] - starts[2]) / (starts[1] - starts[0]), 79.42 / 900.0, 1e-9);

    // Without positions (a .bim of zeros), widths by the number of loci.
    ReportGenome unplaced = genome;
    unplaced.positions.assign(genome.positions.size(), 0);
    const std::vector<ChromosomeSpan> counted = chromosome_spans(unplaced);
    EXPECT_FALSE(positions_known(counted));
    const std::vector<double> by_loci = chromosome_starts(counted, 600);
    ASSERT_EQ(by_loci.size(), 4u);
    EXPECT_NEAR(by_loci[1], 300.0, 1e-9);
    EXPECT_NEAR(by_loci[2], 500.0, 1e-9);
    EXPECT_EQ(by_loci[3], 600.0);
}

TEST(GenomeView, PlinkCodesOfTheSexChromosomesAndTheMitochondrionByName) {
    const std::pair<const char*, const char*> cases[] = {
        {"23", "X"}, {"24", "Y"}, {"25", "XY"}, {"26", "MT"}, {"1", "1"},         {"22", "22"},
        {"27", "27"}, {"X", "X"}, {"MT", "MT"}, {"0", "0"},  {"chr23", "chr23"}, {"023", "023"},
    };
    for (const auto& c : cases) EXPECT_EQ(chromosome_display_name(c.first), c.second) << c.first;
}

// Four loci on two chromosomes and a front of three pairs.
ReportContent mapped_report() {
    ReportContent content = small_report();
    content.genome.chromosomes = {"<c>&1", "<c>&1", "chr2", "chr2"};
    content.genome.positions = {1000, 900000, 5000, 2000000};
    // Loci 0 and 1 lie on the first chromosome, 2 and 3 on the second: one pair within a
    // chromosome and two across. A front of more than three pairs would read past this table.
    const int loci[][2] = {{0, 1}, {0, 2}, {1, 3}};
    for (size_t k = 0; k < content.front.size(); ++k) {
        content.front[k].first_locus = loci[k][0];
        content.front[k].second_locus = loci[k][1];
        content.front[k].p_value = 0.01 * static_cast<double>(k + 1);
    }
    content.significant[0].first_locus = 0, content.significant[0].second_locus = 2;
    content.significant[1].first_locus = 2, content.significant[1].second_locus = 3;
    content.screen.locus_indices = {0, 1, 2, 3};
    return content;
}

// Returns the first capture group of each match in text order. The group must hold a number,
// because std::stod throws when it finds none.
std::vector<double> numbers(const std::string& svg, const std::string& pattern) {
    std::vector<double> values;
    const std::regex re(pattern);
    for (std::sregex_iterator it(svg.begin(), svg.end(), re), end; it != end; ++it) values.push_back(std::stod((*it)[1]));
    return values;
}

TEST(GenomeView, EachPairLiesInTheSquareOfItsTwoChromosomes) {
    const ReportContent content = mapped_report();
    const std::vector<size_t> shown = select_shown_front(content.front, MAX_SHOWN_PAIRS);
    const std::string figure = render_genome_view(content, shown);
    const std::string whole = drawing_of(figure);
    const std::string drawing = whole.substr(0, whole.find("<g class=\"legend\""));  // no keys
    const std::vector<double> frame = numbers(drawing, "<rect class=\"frame\" x=\"([-0-9.]+)\"");
    const std::vector<double> frame_top = numbers(drawing, "<rect class=\"frame\" x=\"[-0-9.]+\" y=\"([-0-9.]+)\"");
    const std::vector<double> side = numbers(drawing, "<rect class=\"frame\"[^>]* width=\"([-0-9.]+)\"");
    ASSERT_EQ(frame.size(), 1u);
    ASSERT_EQ(side.size(), 1u);
    // SVG's y grows downwards, so the second locus is measured up from the bottom edge. The frame
    // is square, which lets its width serve as its height.
    const double left = frame[0], bottom = frame_top[0] + side[0];
    const std::vector<double> starts = chromosome_starts(chromosome_spans(content.genome), side[0]);
    const std::vector<double> cx = numbers(drawing, "<circle class=\"genome-front\" cx=\"([-0-9.]+)\"");
    const std::vector<double> cy = numbers(drawing, "<circle class=\"genome-front\" cx=\"[-0-9.]+\" cy=\"([-0-9.]+)\"");
    ASSERT_EQ(cx.size(), content.front.size());
    ASSERT_EQ(cy.size(), content.front.size());
    const int chromosome[] = {0, 0, 1, 1};
    // Circle k is compared with front[k], so the circles must be drawn in the order of the front.
    for (size_t k = 0; k < content.front.size(); ++k) {
        const int a = chromosome[content.front[k].first_locus], b = chromosome[content.front[k].second_locus];
        EXPECT_GT(cx[k] - left, starts[a]) << k;
        EXPECT_LT(cx[k] - left, starts[a + 1]) << k;
        EXPECT_GT(bottom - cy[k], starts[b]) << k;
        EXPECT_LT(bottom - cy[k], starts[b + 1]) << k;
    }
    // Along one chromosome, a later position lies further along.
    EXPECT_LT(cx[0], cx[2]);  // loci 0 and 1 of the first chromosome
    EXPECT_EQ(count_of(drawing, "<rect class=\"genome-pass\""), content.significant.size());
    // The chromosome names, escaped, on both axes; the screened pairs drawn.
    EXPECT_EQ(count_of(drawing, ">&lt;c&gt;&amp;1</text>"), 2u);
    EXPECT_EQ(count_of(drawing, ">chr2</text>"), 2u);
    EXPECT_NE(drawing.find("class=\"genome-cell\""), std::string::npos);
    // Four loci make 4 * 3 / 2 = 6 pairs.
    EXPECT_NE(figure.find("Each screened pair (6, every pair of the front's 4 loci)"), std::string::npos);
    EXPECT_FALSE(has_non_finite_attribute(figure));
}

// Boundaries on both axes, one "M" each way; with hundreds of contigs they
// are thinned to at most one per 8 units of the plane, and with two
// chromosomes the one boundary is drawn.
TEST(GenomeView, ChromosomeBoundariesAreThinnedWhenContigsAreMany) {
    const auto boundaries = [](const ReportContent& content) {
        const std::string figure = render_genome_view(content, select_shown_front(content.front, MAX_SHOWN_PAIRS));
        const std::vector<std::string> paths = [&] {
            std::vector<std::string> found;
            const std::regex re("<path class=\"chromosome-line\" d=\"([^\"]*)\"");
            for (std::sregex_iterator it(figure.begin(), figure.end(), re), end; it != end; ++it)
                found.push_back((*it)[1]);
            return found;
        }();
        return paths.empty() ? size_t{0} : count_of(paths[0], "M") / 2;
    };
    EXPECT_EQ(boundaries(mapped_report()), 1u);
    ReportContent many = mapped_report();
    many.genome.chromosomes = {"c0", "c1", "c2", "c3"};
    for (int c = 4; c < 500; ++c) {
        many.genome.chromosomes.push_back("c" + std::to_string(c));
        many.genome.positions.push_back(1000);
    }
    const size_t drawn = boundaries(many);
    EXPECT_GT(drawn, 20u);
    EXPECT_LE(drawn, static_cast<size_t>(560 / 8));
}

// A genome of PLINK codes: the axes and tooltips name X, Y, XY and MT, the
// axis says its widths are by base pairs, and loci lie at their base pairs
// counted from the chromosome's start, not from its first locus.
TEST(GenomeView, AxesNameTheSexChromosomesAndSayTheyAreByBasePairs) {
    ReportContent content = mapped_report();
    content.genome.chromosomes = {"23", "23", "26", "26"};
    content.genome.positions = {1000000, 2000000, 100, 16000};
    const std::string figure = render_genome_view(content, select_shown_front(content.front, MAX_SHOWN_PAIRS));
    const std::string drawing = drawing_of(figure).substr(0, figure.find("<g class=\"legend\""));  // no keys
    EXPECT_EQ(count_of(drawing, ">X</text>"), 2u);
    EXPECT_EQ(count_of(drawing, ">MT</text>"), 0u);  // 16 kb of 2 Mb: too narrow for its name
    EXPECT_EQ(drawing.find(">23</text>"), std::string::npos);
    EXPECT_EQ(drawing.find(">26</text>"), std::string::npos);
    EXPECT_NE(drawing.find("(X:1000000 \u00d7 MT:100)"), std::string::npos);
    EXPECT_NE(drawing.find("chromosome, position (widths by base pairs)</text>"), std::string::npos);
    EXPECT_NE(figure.find("PLINK's chromosome codes 23, 24, 25 and 26 are named X, Y, XY and MT."), std::string::npos);
    // Locus 0 at 1 Mb lies half way along X's 2 Mb (within its margins).
    const std::vector<double> frame = numbers(drawing, "<rect class=\"frame\" x=\"([-0-9.]+)\"");
    const std::vector<double> side = numbers(drawing, "<rect class=\"frame\"[^>]* width=\"([-0-9.]+)\"");
    const std::vector<double> starts = chromosome_starts(chromosome_spans(content.genome), side[0]);
    const std::vector<double> cx = numbers(drawing, "<circle class=\"genome-front\" cx=\"([-0-9.]+)\"");
    ASSERT_EQ(cx.size(), 3u);
    EXPECT_NEAR((cx[0] - frame[0]) / starts[1], 0.5, 0.01);
    EXPECT_EQ(figure.find("no positions"), std::string::npos);
}

// Without positions the loci of a chromosome are spread in their order in
// the data file, and the axis says so.
TEST(GenomeView, WithoutPositionsLociLieInTheirOrder) {
    ReportContent content = mapped_report();
    content.genome.positions = {0, 0, 0, 0};
    const std::string figure = render_genome_view(content, select_shown_front(content.front, MAX_SHOWN_PAIRS));
    const std::string drawing = drawing_of(figure).substr(0, figure.find("<g class=\"legend\""));  // no keys
    EXPECT_NE(drawing.find("chromosome, order in the data file (no positions)</text>"), std::string::npos);
    EXPECT_EQ(drawing.find("widths by base pairs"), std::string::npos);
    EXPECT_NE(figure.find("The data file gives no positions"), std::string::npos);
    EXPECT_EQ(figure.find("PLINK's chromosome codes"), std::string::npos);
    const std::vector<double> cx = numbers(drawing, "<circle class=\"genome-front\" cx=\"([-0-9.]+)\"");
    ASSERT_EQ(cx.size(), 3u);
    EXPECT_LT(cx[0], cx[2]);  // loci 0 and 1, the first and second of their chromosome
}

TEST(GenomeView, WithoutAMapThereIsASentence) {
    ReportContent content = small_report();
    const std::string text = render_genome_view(content, {0, 1, 2});
    EXPECT_EQ(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("no chromosomes and positions (a CSV table has none)"), std::string::npos);
}

// However many pairs the screen tested, the drawing holds one square per
// cell of its plane at most, in one path per colour.
TEST(GenomeView, AScreenOfHundredsOfThousandsOfPairsGivesABoundedDrawing) {
    ReportContent content = mapped_report();
    const int loci = 900;
    // The old entries must go before the new ones are appended, or the indices would shift. The
    // front keeps its loci 0 to 3, which are now the first four of 900.
    content.genome.chromosomes.clear();
    content.genome.positions.clear();
    content.screen.loci.clear();
    content.screen.locus_indices.clear();
    for (int k = 0; k < loci; ++k) {
        content.genome.chromosomes.push_back(std::to_string(1 + k / 40));
        content.genome.positions.push_back(10000 + 1000 * (k % 40));
        content.screen.loci.push_back("rs" + std::to_string(k));
        content.screen.locus_indices.push_back(k);
    }
    content.screen.p_values.clear();
    // One p-value per unordered pair, 900 * 899 / 2 = 404,550. Each thousandth is NaN; the others
    // run from 1/2 down to 1/100000, to spread them over the colours.
    for (int64_t k = 0; k < static_cast<int64_t>(loci) * (loci - 1) / 2; ++k)
        content.screen.p_values.push_back(k % 1000 == 0 ? NAN : 1.0 / static_cast<double>(1 + k % 100000));
    const std::string figure = render_genome_view(content, {0, 1, 2});
    // With 404,550 pairs this leaves under 2.5 bytes for each, so one element per pair could not
    // pass.
    EXPECT_LT(figure.size(), 1000000u);
    EXPECT_LE(count_of(figure, "<path class=\"genome-cell\""), 11u);
    EXPECT_NE(figure.find("p is NaN"), std::string::npos);
    EXPECT_NE(figure.find("Each screened pair (404,550,"), std::string::npos);
    EXPECT_FALSE(has_non_finite_attribute(figure));
}

}  // namespace
