#pragma once
// The HTML report of a run (`report PATH`). Prints nothing. Its path is
// checked before the scan with the other outputs (run/settings/output_paths.h); once
// the run has succeeded its content is gathered from the front and the
// screen's record (only a sample of other pairs, for context, is scored
// here, with the scan's own score functions) and the page is written whole
// or not at all with the other outputs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/atomic_output.h"
#include "data/genotype_data.h"
#include "report/report_content.h"
#include "run/settings/parameters.h"
#include "run/run_plan.h"
#include "run/run_state.h"
#include "search/screen_record.h"
#include "search/nondominated_front.h"
#include "search/chi_square_screen.h"
#include "stats/aic_score.h"
#include "stats/k2_score.h"
#include "stats/pair_follow_up.h"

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
    // The keys that a line of the parameter file or a flag set; a setting
    // with none of them and its default value is shown as not set.
    std::vector<std::string> keys_set;
};

// `front` in ascending combination index; `screen` with its tested pairs
// and scored passed pairs kept; `facts_of` gives the facts of a front pair.
ReportContent gather_report_content(const Parameters& params, const GenotypeData& data,
                                    const LogFactorialTable& log_factorials, const std::vector<ScoredPair>& front,
                                    const ScreenRecord& screen, const RunFacts& facts,
                                    const std::function<PairFollowUp(int first, int second)>& facts_of);

// Indices into `screen.passed` of the pairs that the page lists, ascending;
// only these need their scores for the page.
std::vector<size_t> shown_passed_pairs(const ScreenRecord& screen);

// The page's content, when a report is asked for and the results file took
// its tables.
PhaseOutcome report_phase(const RunPlan& plan, RunState& state);

// Writes the page beside `path`, whole and on disk, for a run that puts its
// files in place together; false (with `output.error` set, nothing left
// behind) when it cannot.
bool finish_report(const std::string& path, const ReportContent& content, AtomicOutput& output);

// Writes the page at `path`, whole or not at all: the console line of the
// failure, or "" when it is written.
std::string write_report(const std::string& path, const ReportContent& content);
