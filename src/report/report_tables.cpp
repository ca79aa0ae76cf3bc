/*
 * Renders the front and the passed pairs as two HTML tables, built up as strings from small
 * helpers that return finished cells. The front table first looks through the listed rows to
 * settle which optional column groups it needs, and the caption, headings and rows all follow
 * those same flags. A row that lacks a group's data gets one empty cell spanning the group, which
 * keeps the columns aligned. Each table states the full count in its caption even when it lists
 * fewer rows.
 */
#include "report/report_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "report/markup.h"

namespace {

std::string number_cell(double value) { return "<td class=\"num\">" + format_number(value) + "</td>"; }

std::string head(const std::vector<const char*>& titles) {
    std::string row = "<thead><tr>";
    for (const char* title : titles) row += std::string("<th>") + title + "</th>";
    return row + "</tr></thead>";
}

const char* const EVERY_PAIR_ELSEWHERE = "The results file and the table for programs hold every pair.";

// Three significant digits are enough for a frequency: 0.12345 becomes 0.123. Infinite and NaN
// values are left to format_number, as in the other cells.
std::string share(double value) {
    if (!std::isfinite(value)) return format_number(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Gives seven cells, in the order of the seven titles that render_front_table adds for facts; a
// change here needs the same change there and in the colspan of a row without facts. When the
// facts are marked firth, that word takes the place of the fit's status.
std::string facts_cells(const PairFollowUp& f) {
    return "<td class=\"num\">" + with_thousands(f.n_called) + "</td><td class=\"num\">" + share(f.maf1) +
           "</td><td class=\"num\">" + share(f.maf2) + "</td>" + number_cell(f.p_locus1) + number_cell(f.p_locus2) +
           (std::isnan(f.p_interaction) ? std::string("<td class=\"num\">NA</td>") : number_cell(f.p_interaction)) +
           "<td class=\"fit\">" + (f.firth ? "firth" : fit_description(f.fit)) + "</td>";
}

// Only NaN becomes NA; an infinite value, such as an odds ratio without bound, still goes through
// number_cell.
std::string defined_cell(double value) {
    return std::isnan(value) ? std::string("<td class=\"num\">NA</td>") : number_cell(value);
}

std::string adjusted_cells(const AdjustedFollowUp& a) {
    return "<td class=\"num\">" + with_thousands(a.n) + "</td>" + defined_cell(a.odds_ratio) +
           defined_cell(a.standard_error) + defined_cell(a.p_interaction) + defined_cell(a.p_joint) +
           "<td class=\"fit\">" + adjusted_fit_name(a.fit) + "</td>";
}

// Has to equal the number of cells in adjusted_cells and of the adjusted titles, as it is the
// width of the empty cell for a row without an adjusted fit.
constexpr int ADJUSTED_COLUMNS = 6;

}  // namespace

const char* fit_description(FitStatus status) {
    switch (status) {
        case FitStatus::converged: return "converged";
        case FitStatus::pass_limit: return "passes ran out";
        case FitStatus::separation: return "separation";
        case FitStatus::singular: return "singular";
        case FitStatus::diverged: return "diverged";
    }
    // Reached only by a value that matches none of the cases. With no default label, compilers
    // that check switches over enums can point out a status added later.
    return "";
}

// `shown` holds indices into `front` and sets both which rows appear and their order.
// `pairs_scored` serves only to explain an empty front.
std::string render_front_table(const std::vector<ReportPair>& front, const std::vector<size_t>& shown,
                               int64_t pairs_scored) {
    std::string html = "<table class=\"results\" id=\"front-table\"><caption>The nondominated results: " +
                       counted(static_cast<int64_t>(front.size()), "pair", "pairs");
    if (shown.size() < front.size())
        html += "; the page lists " + with_thousands(static_cast<int64_t>(shown.size())) +
                " of them (chosen as the drawing above says), in the order of the results file (# is the row "
                "there). " +
                EVERY_PAIR_ELSEWHERE;
    else
        html += ", in scan order";
    // Looks at the listed rows only, so one listed pair with facts is enough to bring in the
    // columns, and facts of an unlisted pair do not.
    const bool with_facts = std::any_of(shown.begin(), shown.end(), [&](size_t k) { return front[k].facts != nullptr; });
    // Adds a sentence to the key but no column, since the word firth appears in the Fit cell.
    const bool any_firth = std::any_of(shown.begin(), shown.end(), [&](size_t k) {
        return front[k].facts != nullptr && front[k].facts->firth;
    });
    // Can be true only if with_facts is too, because the adjusted fit is part of a pair's facts;
    // its key text can therefore sit inside the block for facts.
    const bool with_adjusted = std::any_of(shown.begin(), shown.end(), [&](size_t k) {
        return front[k].facts != nullptr && front[k].facts->adjusted.has_value();
    });
    if (with_facts)
        html += "<br><span class=\"table-key\">Called: samples called at both loci. MAF: the minor-allele "
                "frequency of each locus over its called samples. p (locus): each locus alone, the chi-square test "
                "of its genotype against the class. p (interaction): the likelihood-ratio test of the product term "
                "(NA where it is not defined). Fit: how the logistic fit of the AIC ended; an AIC whose fit did not "
                "converge is not that of a fitted model." +
                (any_firth ? std::string(" Fit firth: p (interaction) is the penalized-likelihood ratio test of Firth's "
                                         "fits (see the firth setting).")
                           : std::string()) +
                (with_adjusted
                     ? std::string(" Adjusted: the logistic model with the covariates, g1, g2 and g1*g2 on the samples "
                                   "called at both loci with every covariate (n); OR and SE: the product term's odds "
                                   "ratio and the standard error of its log; p (interaction): its likelihood-ratio "
                                   "test; p (joint): the 3-df test of g1, g2 and g1*g2 against the covariates alone; "
                                   "fit firth: from Firth's penalized fits.")
                     : std::string()) +
                "</span>";
    html += "</caption>";
    // Six columns are always there; facts make them 13 and adjusted fits 19, appended in the order
    // in which the rows add their cells. An empty front lists nothing and so has no optional
    // group, which is why its notes span six.
    std::vector<const char*> titles = {"#", "Locus 1", "Locus 2", "K2 score", "AIC score", "Passes the screen"};
    if (with_facts)
        titles.insert(titles.end(), {"Called", "MAF 1", "MAF 2", "p (locus 1)", "p (locus 2)", "p (interaction)", "Fit"});
    if (with_adjusted)
        titles.insert(titles.end(), {"n (adjusted)", "OR (adjusted)", "SE (adjusted)", "p (interaction, adjusted)",
                                     "p (joint, adjusted)", "Fit (adjusted)"});
    html += head(titles);
    html += "<tbody>";
    for (const size_t k : shown) {
        const ReportPair& p = front[k];
        // The second class carries its own leading space: a pair with both gives "significant
        // unfit", while one with only a failed fit gives " unfit", whose space the next line
        // removes.
        std::string classes = std::string(p.significant ? "significant" : "") + (fit_failed(p) ? " unfit" : "");
        if (!classes.empty() && classes[0] == ' ') classes.erase(0, 1);
        // The number is the pair's place in the whole front, counted from 1, not its place on the
        // page: listed indices 0 and 4 are numbered 1 and 5.
        html += (classes.empty() ? std::string("<tr>") : "<tr class=\"" + classes + "\">") + "<td class=\"num\">" +
                std::to_string(k + 1) + "</td>" + name_cell(p.first) + name_cell(p.second) + number_cell(p.k2) +
                number_cell(p.aic) + "<td>" + (p.significant ? "yes" : "") + "</td>";
        if (with_facts) html += p.facts ? facts_cells(*p.facts) : "<td colspan=\"7\"></td>";
        // The facts pointer is tested before the adjusted fit inside it, as a listed row may have
        // neither.
        if (with_adjusted)
            html += p.facts && p.facts->adjusted ? adjusted_cells(*p.facts->adjusted)
                                                 : "<td colspan=\"" + std::to_string(ADJUSTED_COLUMNS) + "\"></td>";
        html += "</tr>";
    }
    // A front is empty only without a pair, or when aic_nan drop kept every
    // pair off it.
    if (front.empty() && pairs_scored == 0)
        html += "<tr><td colspan=\"6\">No pair of loci: the data set has fewer than two.</td></tr>";
    else if (front.empty())
        html += "<tr><td colspan=\"6\">No pair stands on the front: every one of the " +
                counted(pairs_scored, "pair", "pairs") +
                " scored has an AIC that is not a number, and aic_nan drop keeps such pairs off it.</td></tr>";
    return html + "</tbody></table>";
}

std::string render_significant_table(const std::vector<ReportSignificantPair>& significant, int64_t total) {
    std::string html = "<table class=\"results\" id=\"final-table\"><caption>The final results: " +
                       counted(total, "pair passes", "pairs pass") + " the screen";
    // The size is cast to the signed type of `total`, so that the comparison does not mix signed
    // and unsigned values.
    if (static_cast<int64_t>(significant.size()) < total)
        html += "; the " + with_thousands(static_cast<int64_t>(significant.size())) +
                " with the smallest p-values are listed, in the order of the results file. " + EVERY_PAIR_ELSEWHERE;
    html += "</caption>";
    // Five titles for the five cells of a row; the note for an empty result spans the same five.
    html += head({"Locus 1", "Locus 2", "Chi-square score", "P-value", "On the front"});
    html += "<tbody>";
    for (const ReportSignificantPair& p : significant)
        html += "<tr>" + name_cell(p.first) + name_cell(p.second) + number_cell(p.statistic) + number_cell(p.p_value) + "<td>" +
                (p.on_front ? "yes" : "") + "</td></tr>";
    // Tests the total and not the list, so the note appears only when no pair passed at all.
    if (total == 0) html += "<tr><td colspan=\"5\">No pair lies below the threshold.</td></tr>";
    return html + "</tbody></table>";
}
