#include "report/html_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>

#include "report/markup.h"
#include "report/report_fixture.h"
#include "report/run_summary_html.h"

namespace {

TEST(HtmlReport, NamesWithHtmlCharactersAreEscapedEverywhere) {
    ReportContent content = small_report();
    const std::string hostile[] = {"<b>x", "a&b", "q\"r", "</svg>"};
    for (ReportPair& p : content.front) p.first = hostile[0], p.second = hostile[1];
    content.front[0].aic = std::nan("");  // named in the list of its band
    for (ReportSignificantPair& p : content.significant) p.first = hostile[2], p.second = hostile[3];
    content.screen.loci = {hostile[0], hostile[1], hostile[2], hostile[3]};
    content.run.data_path = "dir/<data>&\".csv";
    // The path is put in a second place, the list of settings, which has to escape it as well.
    content.run.settings.push_back({"infile", content.run.data_path});
    const std::string page = render_report(content);
    // The fourth name, </svg>, is missing from this list because the page's own drawings end with
    // that tag. The comparison of counts below covers it: an unescaped name would add a closing
    // tag that has no opening one.
    for (const std::string& raw : {std::string("<b>x"), std::string("a&b"), std::string("q\"r"),
                                   std::string("<data>")})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    EXPECT_EQ(count_of(page, "</svg>"), count_of(page, "<svg"));
    EXPECT_NE(page.find("<td>&lt;b&gt;x</td><td>a&amp;b</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>q&quot;r</td><td>&lt;/svg&gt;</td>"), std::string::npos);
    // The title takes only the last component of the path, so dir/ does not appear in it.
    EXPECT_NE(page.find("<title>epifront: &lt;data&gt;&amp;&quot;.csv</title>"), std::string::npos);
}

// A name of thousands of characters is cut wherever the page lays it out,
// and kept whole in the tooltips: no text of the page is longer than a cut
// name allows.
TEST(HtmlReport, LongNamesAreCutWithAnEllipsisAndKeptWholeInTooltips) {
    ReportContent content = small_report();
    const std::string longest(5000, 'n');
    content.front[1].first = longest;
    content.significant[0].first = longest;
    content.screen.loci[0] = longest;
    const std::string page = render_report(content);
    const std::string cut = std::string(MAX_SHOWN_NAME - 1, 'n') + "\u2026";
    EXPECT_NE(page.find("<td title=\"" + longest + "\">" + cut + "</td>"), std::string::npos);
    EXPECT_NE(page.find(">" + cut + "</text>"), std::string::npos);  // the screen's row
    // Every whole appearance sits in a title: an attribute or a tooltip.
    EXPECT_NE(page.find(longest), std::string::npos);
    const std::string untitled = std::regex_replace(
        std::regex_replace(page, std::regex("<title>[^<]*</title>"), ""), std::regex(" title=\"[^\"]*\""), "");
    EXPECT_EQ(untitled.find(longest), std::string::npos);
}

// Under aic_nan drop every pair may be kept off the front: the table says
// so rather than that the data set holds no pair.
TEST(HtmlReport, AnEmptyFrontOfScoredPairsSaysTheyWereKeptOff) {
    ReportContent content = small_report();
    content.front.clear();
    EXPECT_NE(render_report(content).find("No pair stands on the front: every one of the 6 pairs scored has an AIC "
                                          "that is not a number, and aic_nan drop keeps such pairs off it."),
              std::string::npos);
    content.run.pairs_scored = 0;
    EXPECT_NE(render_report(content).find("No pair of loci: the data set has fewer than two."), std::string::npos);
}

// Readable offline years later: nothing is fetched and nothing runs.
TEST(HtmlReport, SelfContained) {
    const std::string page = render_report(small_report());
    // The bare http: and https: also rule out a namespace address on the svg elements; HTML does
    // not need one for inline drawings. The two adjacent literals at the end join into one word.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "http:", "https:", "<link", "<img",
                                "<iframe", "<object", "on" "load="})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // With a start position of 0, rfind can match only at the beginning, which makes this a test
    // for a prefix.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    // The closing tag and its newline are 8 characters, so nothing may follow them.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

TEST(HtmlReport, TablesHoldEveryRowOfTheResultsFile) {
    const ReportContent content = small_report();
    const std::string page = render_report(content);
    EXPECT_NE(page.find("<tr><td class=\"num\">1</td><td>rs1</td><td>rs2</td><td class=\"num\">10</td>"
                        "<td class=\"num\">30</td><td></td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr class=\"significant\"><td class=\"num\">2</td><td>rs1</td><td>rs3</td>"),
              std::string::npos);
    // The last cell says yes for rs1 with rs3, which is also row 2 of the front table. The pair
    // rs3 with rs4 below leaves it empty.
    EXPECT_NE(page.find("<tr><td>rs1</td><td>rs3</td><td class=\"num\">40</td><td class=\"num\">1e-06</td>"
                        "<td>yes</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>rs3</td><td>rs4</td><td class=\"num\">35</td><td class=\"num\">2e-06</td>"
                        "<td></td></tr>"),
              std::string::npos);

    ReportContent empty = content;
    empty.front.clear();
    empty.significant.clear();
    // The total is kept apart from the list, which may hold only some of the passing pairs, so
    // clearing the list alone would not give an empty result.
    empty.significant_total = 0;
    const std::string bare = render_report(empty);
    EXPECT_NE(bare.find("The nondominated results: 0 pairs"), std::string::npos);
    EXPECT_NE(bare.find("No pair lies below the threshold."), std::string::npos);
}

TEST(HtmlReport, RunSummaryShowsWhatProducedTheResults) {
    ReportRun run = small_report().run;
    const std::string html = render_run_summary(run);
    for (const char* fact :
         {"epifront 1.0.0", "2026-12-21 12:00:00 UTC", "<code>study/data.csv</code>, 123 kB (123,456 bytes)",
          "10: 6 cases (class 1), 4 controls (class 0)", "7.5 % (3 of 40 genotype calls)", "<code>alpha</code> <span class=\"num\">0.05</span>",
          "p &lt; <span class=\"num\">0.00833333</span>", "4, one process", "1.250 s", "12 MB (12,000,000 bytes)"})
        EXPECT_NE(html.find(fact), std::string::npos) << fact << "\n" << html;
    // The share of skipped fits is shown only when the scan counted them,
    // the loci that the filters left out only when they left some out.
    EXPECT_EQ(html.find("Fits skipped"), std::string::npos);
    EXPECT_NE(html.find("<th scope=\"row\">Loci</th><td>4</td>"), std::string::npos);
    run.loci_read = 9;
    run.load_lines = {"Loci left out: 5 with a minor-allele frequency below 0.05"};
    EXPECT_NE(render_run_summary(run).find("4 scanned, of 9 read<br>Loci left out: 5 with a minor-allele frequency"),
              std::string::npos);
    run.fits_done = 750;
    run.fits_skipped = 250;
    run.processes = 3;
    const std::string pruned = render_run_summary(run);
    EXPECT_NE(pruned.find("Fits skipped by the bound</th><td>25 % (250 of 1,000 logistic fits)"), std::string::npos);
    // Not "pruning": a geneticist reads that as pruning loci in LD.
    EXPECT_EQ(pruned.find("pruning"), std::string::npos);
    EXPECT_NE(pruned.find("4 per process, 3 processes"), std::string::npos);
}

// Whether `css` holds a rule for `selector` (one of a rule's comma-separated
// selectors) that declares `declaration`.
bool rule_declares(const std::string& css, const std::string& selector, const std::string& declaration) {
    const std::regex rule("([^{}]*)\\{([^}]*)\\}");
    for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it) {
        const std::string selectors = "," + std::regex_replace((*it)[1].str(), std::regex("\\s+"), "") + ",";
        if (selectors.find("," + selector + ",") != std::string::npos &&
            (*it)[2].str().find(declaration) != std::string::npos)
            return true;
    }
    return false;
}

// No number of a table breaks across lines ("9.5256e-" above "07"): every
// cell that holds a number is a td.num, a number inside other text is a
// span.num, and the page keeps both on one line.
TEST(HtmlReport, NumbersOfTheTablesAreNeverBrokenAcrossLines) {
    const std::string page = render_report(report_with_exponent_numbers());
    const std::string css = page.substr(page.find("<style>"), page.find("</style>") - page.find("<style>"));
    EXPECT_TRUE(rule_declares(css, "td.num", "white-space: nowrap")) << css;
    EXPECT_TRUE(rule_declares(css, "span.num", "white-space: nowrap")) << css;

    // The tables of results, every one of them.
    std::string results;
    for (size_t at = page.find("<table class=\"results\""); at != std::string::npos;
         at = page.find("<table class=\"results\"", at + 1))
        results += page.substr(at, page.find("</table>", at) - at);
    const std::regex cell("<td([^>]*)>([^<]*)</td>");
    const std::regex number("[-+]?[0-9][0-9.,]*(e[-+][0-9]+)?( %)?|NA|nan|-?inf");
    size_t numeric = 0, with_exponent = 0;
    for (std::sregex_iterator it(results.begin(), results.end(), cell), end; it != end; ++it) {
        if (!std::regex_match((*it)[2].str(), number)) continue;
        ++numeric;
        if ((*it)[2].str().find("e-") != std::string::npos) ++with_exponent;
        EXPECT_EQ((*it)[1].str(), " class=\"num\"") << (*it)[0];
    }
    // The fixture's p-values, odds ratios and frequencies were all there.
    EXPECT_GE(with_exponent, 3u * 6u + 2u);
    EXPECT_GT(numeric, with_exponent);
    EXPECT_NE(page.find("<td class=\"num\">9.5256e-07</td>"), std::string::npos);
    // In the run's facts: the threshold and a setting that is a number; a
    // path is left to wrap as it may.
    EXPECT_NE(page.find("p &lt; <span class=\"num\">8.3333e-09</span>"), std::string::npos);
    EXPECT_NE(page.find("<code>alpha</code> <span class=\"num\">5e-08</span>"), std::string::npos);
    EXPECT_NE(page.find("<code>infile</code> study/data-2-e-07.csv<br>"), std::string::npos);
}

// The facts of each pair beside its scores; a fit that did not converge is
// marked in the table and the drawing.
TEST(HtmlReport, TheFrontTableShowsEachPairsFactsAndMarksFailedFits) {
    ReportContent content = small_report();
    PairFollowUp facts;
    facts.n_called = 1234;
    facts.maf1 = 0.123456;
    facts.maf2 = 0.5;
    facts.p_locus1 = 0.0123456789;
    facts.p_locus2 = 1e-7;
    facts.p_interaction = NAN;
    facts.fit = FitStatus::separation;
    content.front[1].facts = std::make_shared<const PairFollowUp>(facts);
    facts.fit = FitStatus::converged;
    facts.p_interaction = 0.25;
    content.front[0].facts = std::make_shared<const PairFollowUp>(facts);
    const std::string page = render_report(content);
    EXPECT_NE(page.find("<th>Called</th><th>MAF 1</th><th>MAF 2</th><th>p (locus 1)</th><th>p (locus 2)</th>"
                        "<th>p (interaction)</th><th>Fit</th>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"num\">30</td><td></td><td class=\"num\">1,234</td><td class=\"num\">0.123</td>"
                        "<td class=\"num\">0.5</td><td class=\"num\">0.0123457</td><td class=\"num\">1e-07</td>"
                        "<td class=\"num\">0.25</td><td class=\"fit\">converged</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr class=\"significant unfit\"><td class=\"num\">2</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"num\">NA</td><td class=\"fit\">separation</td></tr>"), std::string::npos);
    // A pair without facts keeps its row, with the facts' cells empty.
    EXPECT_NE(page.find("<td class=\"num\">21</td><td></td><td colspan=\"7\"></td></tr>"), std::string::npos);
    const std::string drawing = drawing_of(page.substr(page.find("<svg class=\"objective-space\"")));
    EXPECT_EQ(count_of(drawing, "<circle class=\"front-point significant unfit\""), 1u);
    EXPECT_EQ(count_of(drawing, " unfit\""), 1u);
    EXPECT_NE(drawing.find("AIC 25, fit: separation</title>"), std::string::npos);
    EXPECT_NE(page.find("a pair whose logistic fit did not converge"), std::string::npos);
    // Without facts, no column and no key.
    const std::string plain = render_report(small_report());
    EXPECT_EQ(plain.find("<th>Called</th>"), std::string::npos);
    EXPECT_EQ(plain.find("did not converge"), std::string::npos);
    // The key speaks of Firth's fits only where a row shows one; the fit
    // that failed is still the scan's, and still marked.
    EXPECT_EQ(page.find("Firth"), std::string::npos);
    facts.fit = FitStatus::separation;
    facts.firth = true;
    content.front[1].facts = std::make_shared<const PairFollowUp>(facts);
    const std::string penalized = render_report(content);
    EXPECT_NE(penalized.find("<td class=\"num\">0.25</td><td class=\"fit\">firth</td></tr>"), std::string::npos);
    EXPECT_NE(penalized.find("<tr class=\"significant unfit\"><td class=\"num\">2</td>"), std::string::npos);
    EXPECT_NE(penalized.find("Fit firth: p (interaction) is the penalized-likelihood ratio test of Firth's fits"),
              std::string::npos);
}

// However large the front and the screen, the page draws and lists a bounded
// number of pairs and says where the rest are.
TEST(HtmlReport, AHugeFrontGivesAPageOfBoundedSize) {
    ReportContent content = small_report();
    content.front.clear();
    const int64_t pairs = 400000;
    for (int64_t k = 0; k < pairs; ++k) {
        const std::string a = "rs" + std::to_string(1000000 + k), b = "rs" + std::to_string(2000000 + k);
        // Half a staircase, half diverged fits spread over K2.
        const double k2 = 1000.0 + static_cast<double>(k % 200000) * 0.01;
        // In the first half AIC falls from 3000 to 1000.01 while K2 rises from 1000 to 2999.99, so
        // no pair dominates another. In the second half two of three values are NaN and the rest
        // lie at 300,000 or more.
        const double aic = k < pairs / 2 ? 3000.0 - static_cast<double>(k) * 0.01 : (k % 3 ? NAN : 1e5 + k);
        content.front.push_back({a, b, k2, aic, k % 5000 == 0, 1e-3 * static_cast<double>(k % 997)});
    }
    // 7919 shares no factor with 1000, so the second value visits all of 2500 to 3499 in scattered
    // order while the first climbs steadily.
    for (int k = 0; k < 20000; ++k) content.sample.push_back({1200.0 + k * 0.05, 2500.0 + (k * 7919 % 1000)});
    content.significant.clear();
    for (int k = 0; k < 500; ++k)
        content.significant.push_back({"rs" + std::to_string(k), "rs" + std::to_string(k + 1), 60.0, 1e-9, 1100.0,
                                       2800.0, false});
    // Far more than the 500 rows held in the list, so the page must take its count from this
    // field.
    content.significant_total = 250000;
    content.run.pairs_scored = 50000000;
    content.screen.loci.clear();
    for (int k = 0; k < 900; ++k) content.screen.loci.push_back("rs" + std::to_string(1000000 + k));
    // One value for each unordered pair of the 900 loci, 404,550 in all.
    content.screen.p_values.assign(900 * 899 / 2, 0.5);

    const std::string page = render_report(content);
    // This is 7.5 bytes for each pair of the front, too few to list or draw them all.
    EXPECT_LT(page.size(), 3000000u);
    EXPECT_EQ(count_of(drawing_of(page.substr(page.find("<svg class=\"objective-space\""))),
                       "<circle class=\"front-point"),
              500u);
    // A significant row has a class on its tr and the first pattern misses it, so the two counts
    // add up without overlap. Rows of the final results begin with a name cell and match neither.
    const size_t front_rows = count_of(page.substr(page.find("id=\"front-table\"")), "<tr><td class=\"num\">") +
                              count_of(page, "<tr class=\"significant\"><td class=\"num\">");
    EXPECT_EQ(front_rows, 500u);
    EXPECT_NE(page.find("The nondominated results: 400,000 pairs; the page lists 500 of them"), std::string::npos);
    EXPECT_NE(page.find("The final results: 250,000 pairs pass the screen; the 500 with the smallest p-values"),
              std::string::npos);
    // 400,000 pairs less the 500 drawn one by one.
    EXPECT_NE(page.find("draws the other 399,500 as"), std::string::npos);
    EXPECT_GE(count_of(page, "The results file and the table for programs hold every pair."), 3u);
    EXPECT_FALSE(has_non_finite_attribute(page));
}

}  // namespace
