#pragma once
// The two tables of the results file as HTML tables, numbers written as the
// results file writes them; each lists the pairs the page shows
// (shown_pairs.h) and says how many more the results file holds.

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_content.h"

// How a logistic fit ended, for a reader: "converged", "passes ran out",
// "separation", "singular", "diverged".
const char* fit_description(FitStatus status);

// `shown`: indices into `front`, ascending. The first column numbers each
// row as the results file does; the pairs' facts follow when they have them.
// `pairs_scored`: all pairs of the scan, to say why a front is empty.
std::string render_front_table(const std::vector<ReportPair>& front, const std::vector<size_t>& shown,
                               int64_t pairs_scored);

// `significant`: the pairs shown, of `total` that pass the screen.
std::string render_significant_table(const std::vector<ReportSignificantPair>& significant, int64_t total);
