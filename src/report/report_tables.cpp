#include "report/report_tables.h"

#include "report/markup.h"

namespace {

std::string cell(const std::string& text) { return "<td>" + html_escape(text) + "</td>"; }
std::string number_cell(double value) { return "<td class=\"num\">" + format_number(value) + "</td>"; }

std::string head(const std::vector<const char*>& titles) {
    std::string row = "<thead><tr>";
    for (const char* title : titles) row += std::string("<th>") + title + "</th>";
    return row + "</tr></thead>";
}

}  // namespace

std::string render_front_table(const std::vector<ReportPair>& front) {
    std::string html = "<table class=\"results\" id=\"front-table\"><caption>The nondominated results: " +
                       counted(static_cast<int64_t>(front.size()), "pair", "pairs") + ", in scan order</caption>";
    html += head({"#", "Locus 1", "Locus 2", "K2 score", "AIC score", "Passes the screen"});
    html += "<tbody>";
    size_t number = 0;
    for (const ReportPair& p : front) {
        html += std::string(p.significant ? "<tr class=\"significant\">" : "<tr>") + "<td class=\"num\">" +
                std::to_string(++number) + "</td>" + cell(p.first) + cell(p.second) + number_cell(p.k2) +
                number_cell(p.aic) + "<td>" + (p.significant ? "yes" : "") + "</td></tr>";
    }
    if (front.empty()) html += "<tr><td colspan=\"6\">No pair of loci: the data set has fewer than two.</td></tr>";
    return html + "</tbody></table>";
}

std::string render_significant_table(const std::vector<ReportSignificantPair>& significant) {
    std::string html = "<table class=\"results\" id=\"final-table\"><caption>The final results: " +
                       counted(static_cast<int64_t>(significant.size()), "pair passes", "pairs pass") +
                       " the screen</caption>";
    html += head({"Locus 1", "Locus 2", "Chi-square score", "P-value", "On the front"});
    html += "<tbody>";
    for (const ReportSignificantPair& p : significant)
        html += "<tr>" + cell(p.first) + cell(p.second) + number_cell(p.statistic) + number_cell(p.p_value) + "<td>" +
                (p.on_front ? "yes" : "") + "</td></tr>";
    if (significant.empty()) html += "<tr><td colspan=\"5\">No pair lies below the threshold.</td></tr>";
    return html + "</tbody></table>";
}
