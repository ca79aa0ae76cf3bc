#include "report/report_tables.h"

#include "base/text.h"
#include "report/markup.h"

namespace {

std::string cell(const std::string& text) { return "<td>" + html_escape(text) + "</td>"; }
std::string number_cell(double value) { return "<td class=\"num\">" + format_number(value) + "</td>"; }

std::string head(const std::vector<const char*>& titles) {
    std::string row = "<thead><tr>";
    for (const char* title : titles) row += std::string("<th>") + title + "</th>";
    return row + "</tr></thead>";
}

const char* const EVERY_PAIR_ELSEWHERE = "The results file and the table for programs hold every pair.";

}  // namespace

std::string render_front_table(const std::vector<ReportPair>& front, const std::vector<size_t>& shown) {
    std::string html = "<table class=\"results\" id=\"front-table\"><caption>The nondominated results: " +
                       counted(static_cast<int64_t>(front.size()), "pair", "pairs");
    if (shown.size() < front.size())
        html += "; the page lists " + with_thousands(static_cast<int64_t>(shown.size())) +
                " of them (chosen as the drawing above says), in the order of the results file (# is the row "
                "there). " +
                EVERY_PAIR_ELSEWHERE;
    else
        html += ", in scan order";
    html += "</caption>";
    html += head({"#", "Locus 1", "Locus 2", "K2 score", "AIC score", "Passes the screen"});
    html += "<tbody>";
    for (const size_t k : shown) {
        const ReportPair& p = front[k];
        html += std::string(p.significant ? "<tr class=\"significant\">" : "<tr>") + "<td class=\"num\">" +
                std::to_string(k + 1) + "</td>" + cell(p.first) + cell(p.second) + number_cell(p.k2) +
                number_cell(p.aic) + "<td>" + (p.significant ? "yes" : "") + "</td></tr>";
    }
    if (front.empty()) html += "<tr><td colspan=\"6\">No pair of loci: the data set has fewer than two.</td></tr>";
    return html + "</tbody></table>";
}

std::string render_significant_table(const std::vector<ReportSignificantPair>& significant, int64_t total) {
    std::string html = "<table class=\"results\" id=\"final-table\"><caption>The final results: " +
                       counted(total, "pair passes", "pairs pass") + " the screen";
    if (static_cast<int64_t>(significant.size()) < total)
        html += "; the " + with_thousands(static_cast<int64_t>(significant.size())) +
                " with the smallest p-values are listed, in the order of the results file. " + EVERY_PAIR_ELSEWHERE;
    html += "</caption>";
    html += head({"Locus 1", "Locus 2", "Chi-square score", "P-value", "On the front"});
    html += "<tbody>";
    for (const ReportSignificantPair& p : significant)
        html += "<tr>" + cell(p.first) + cell(p.second) + number_cell(p.statistic) + number_cell(p.p_value) + "<td>" +
                (p.on_front ? "yes" : "") + "</td></tr>";
    if (total == 0) html += "<tr><td colspan=\"5\">No pair lies below the threshold.</td></tr>";
    return html + "</tbody></table>";
}
