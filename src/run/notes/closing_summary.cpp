/*
 * Turns the figures of a finished run into lines of text, in a fixed order from what was scored to
 * where the results went. The figures arrive ready in the summary; apart from adding up the causes
 * of a singular design, nothing is calculated here. Flags and empty strings in the summary decide
 * which optional lines appear, and the caller gets the lines back to print.
 */
#include "run/notes/closing_summary.h"

#include <sstream>

namespace {

// Only a count of exactly 1 takes the singular, so 0 reads "0 pairs".
std::string pairs(int64_t count) { return std::to_string(count) + (count == 1 ? " pair" : " pairs"); }

}  // namespace

std::vector<std::string> closing_summary(const RunSummary& summary) {
    std::vector<std::string> lines;
    lines.push_back("Pairs scored: " + std::to_string(summary.pairs_scored) +
                    (summary.space.empty() ? std::string() : ": " + summary.space));
    if (!summary.class_source.empty())
        lines.push_back("Class: " + summary.class_source + ", " + std::to_string(summary.cases) + " cases (1) and " +
                        std::to_string(summary.controls) + " controls (0)");
    lines.insert(lines.end(), summary.data_lines.begin(), summary.data_lines.end());
    lines.push_back("Front: " + pairs(summary.front_pairs) + ", " + std::to_string(summary.front_nan_aic) +
                    " of them with an AIC that is not a number");
    if (summary.nan_aic_dropped) {
        const NanAicCauses& c = summary.kept_off;
        std::string line = "Kept off the front (aic_nan drop): " + pairs(c.total()) + " whose AIC is not a number";
        // Three tallies share one phrase because each of them makes the design singular: 2, 1 and
        // 0 are told as "3 a singular design".
        const int64_t singular = c.constant_locus + c.locus_determines + c.too_few_genotypes;
        const std::pair<int64_t, const char*> causes[] = {
            {c.separation, "separated classes"}, {singular, "a singular design"}, {c.diverged, "a fit that ran off"}};
        // Whether `why` is still empty picks the separator: 2 separated, 0 singular and 1 diverged
        // give ": 2 separated classes, 1 a fit that ran off". With every tally at zero it stays
        // empty and the line ends after the total.
        std::string why;
        for (const auto& cause : causes)
            if (cause.first > 0) why += (why.empty() ? ": " : ", ") + std::to_string(cause.first) + " " + cause.second;
        lines.push_back(line + why);
    }
    // Reads the same `kept_off` tallies as the aic_nan line, but lists the pass limit as a further
    // cause.
    if (summary.failed_fits_dropped) {
        const NanAicCauses& c = summary.kept_off;
        const int64_t singular = c.constant_locus + c.locus_determines + c.too_few_genotypes;
        const std::pair<int64_t, const char*> causes[] = {{c.separation, "separated classes"},
                                                          {singular, "a singular design"},
                                                          {c.pass_limit, "the pass limit"},
                                                          {c.diverged, "a fit that ran off"}};
        std::string why;
        for (const auto& cause : causes)
            if (cause.first > 0) why += (why.empty() ? ": " : ", ") + std::to_string(cause.first) + " " + cause.second;
        lines.push_back("Kept off the front (failed_fits drop): " + pairs(c.total()) +
                        " whose fit failed and that no pair of the front dominates" + why);
    }
    lines.push_back("Loci on the front: " + std::to_string(summary.front_loci));
    // A stream rather than std::to_string, which prints six decimals: a cutoff of 0.00000005 would
    // come out as 0.000000, where the stream writes 5e-08.
    std::ostringstream cutoff;
    cutoff << "Bonferroni cutoff: alpha / pairs = " << summary.alpha << " / " << summary.pairs_scored << " = "
           << summary.cutoff;
    lines.push_back(cutoff.str());
    lines.push_back("Passed the screen: " + pairs(summary.pairs_passed) + " of " + std::to_string(summary.pairs_tested) +
                    " tested");
    if (summary.interaction_screened) {
        std::ostringstream line;
        line << "Passed the interaction screen: " << pairs(summary.interaction_passed) << " of "
             << summary.pairs_tested << " tested, below " << summary.interaction_cutoff;
        lines.push_back(line.str());
    }
    lines.push_back("Results: " + summary.results_path);
    // An empty path means that the output was not asked for, so it gets no line.
    if (!summary.tsv_path.empty()) lines.push_back("Table for programs: " + summary.tsv_path);
    if (!summary.report_path.empty()) lines.push_back("Report: " + summary.report_path);
    return lines;
}
