#pragma once
// The HTML report of a run (`report PATH`). Prints nothing, like every phase.
// Its path is checked before the scan (report_path_refusal, run_phases.h);
// once the run has succeeded its content is gathered (a sample of other
// pairs and the p-value of every screened pair are computed here, after the
// scan, with the scan's own score functions) and the page is written whole
// or not at all.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/atomic_output.h"
#include "data/genotype_data.h"
#include "report/report_content.h"
#include "run/parameters.h"
#include "search/nondominated_front.h"
#include "search/post_processing.h"
#include "stats/aic_score.h"
#include "stats/k2_score.h"

// Other pairs drawn for context, at most.
inline constexpr int64_t REPORT_SAMPLE_PAIRS = 20000;

// What only the driver knows about the run.
struct RunFacts {
    int threads = 1;
    int processes = 1;
    AicMissing aic_missing = AicMissing::keep;  // as the scan fitted the AIC
    int loci_read = 0;                          // before the locus filters
    std::vector<std::string> load_lines;        // what the filters left out
    // Logistic fits done and skipped by pruning, when the scan counts them.
    std::optional<int64_t> fits_done;
    std::optional<int64_t> fits_skipped;
};

// `front` in ascending combination index, `significant` as the screen
// reported them.
ReportContent gather_report_content(const Parameters& params, const GenotypeData& data,
                                    const LogFactorialTable& log_factorials, const std::vector<ScoredPair>& front,
                                    const std::vector<SignificantPair>& significant, double bonferroni_threshold,
                                    const RunFacts& facts);

// Writes the page beside `path`, whole and on disk, for a run that puts its
// files in place together; false (with `output.error` set, nothing left
// behind) when it cannot.
bool finish_report(const std::string& path, const ReportContent& content, AtomicOutput& output);

// Writes the page at `path`, whole or not at all: the console line of the
// failure, or "" when it is written.
std::string write_report(const std::string& path, const ReportContent& content);
