/*
 * Builds the table as one HTML string: a caption with the counts and the threshold, a header, then
 * one row per listed pair. Rows keep the order of `shown`, so the caller must pass it sorted by
 * p-value for the caption to hold. Names go through name_cell, which cuts and escapes them.
 */
#include "report/interaction_table.h"

#include "base/text.h"
#include "report/markup.h"

namespace {

std::string number_text_cell(double value) { return "<td class=\"num\">" + format_number(value) + "</td>"; }

}  // namespace

std::string render_interaction_table(const ReportInteraction& interaction) {
    std::string html = "<table class=\"results\" id=\"interaction-table\"><caption>The interaction results: " +
                       with_thousands(interaction.passed) + " of the " +
                       counted(interaction.tested, "pair", "pairs") +
                       " of the front's loci tested have an interaction p-value below " +
                       html_escape(format_number(interaction.threshold)) +
                       " (interaction_alpha / the pairs tested), by p-value";
    // Measured against the pairs that passed, not those tested: 50 rows for 1,200 passing pairs
    // add this clause, 1,200 rows do not.
    if (static_cast<int64_t>(interaction.shown.size()) < interaction.passed)
        html += "; the " + with_thousands(static_cast<int64_t>(interaction.shown.size())) +
                " with the smallest are listed, every one in the results file and the tsv";
    html += "</caption><thead><tr><th>Locus 1</th><th>Locus 2</th><th>LRT statistic</th><th>P-value</th></tr></thead>";
    html += "<tbody>";
    for (const ReportInteractionPair& p : interaction.shown)
        html += "<tr>" + name_cell(p.first) + name_cell(p.second) + number_text_cell(p.statistic) +
                number_text_cell(p.p_value) + "</tr>";
    if (interaction.passed == 0) html += "<tr><td colspan=\"4\">No pair lies below the threshold.</td></tr>";
    return html + "</tbody></table>";
}
