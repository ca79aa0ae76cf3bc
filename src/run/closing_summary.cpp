/*
 * Turns the figures of a scan into its closing lines, in a fixed order, and leaves the printing to
 * the caller. The lines for the table and the report appear only when their paths are set.
 */
#include "run/closing_summary.h"

#include <sstream>

namespace {

std::string pairs(int64_t count) { return std::to_string(count) + (count == 1 ? " pair" : " pairs"); }

}  // namespace

std::vector<std::string> closing_summary(const RunSummary& summary) {
    std::vector<std::string> lines;
    lines.push_back("Pairs scored: " + std::to_string(summary.pairs_scored));
    lines.push_back("Front: " + pairs(summary.front_pairs) + ", " + std::to_string(summary.front_nan_aic) +
                    " of them with an AIC that is not a number");
    lines.push_back("Loci on the front: " + std::to_string(summary.front_loci));
    // A stream keeps small numbers readable: a cutoff of 0.05 / 1000000 comes out as 5e-08, where
    // std::to_string would give 0.000000. The cutoff is taken as given, not worked out here.
    std::ostringstream cutoff;
    cutoff << "Bonferroni cutoff: alpha / pairs = " << summary.alpha << " / " << summary.pairs_scored << " = "
           << summary.cutoff;
    lines.push_back(cutoff.str());
    lines.push_back("Passed the screen: " + pairs(summary.pairs_passed) + " of " + std::to_string(summary.pairs_tested) +
                    " tested");
    lines.push_back("Results: " + summary.results_path);
    if (!summary.tsv_path.empty()) lines.push_back("Table for programs: " + summary.tsv_path);
    if (!summary.report_path.empty()) lines.push_back("Report: " + summary.report_path);
    return lines;
}
