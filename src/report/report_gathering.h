#pragma once
// The report's content, gathered once the run has succeeded from the front
// and the screen's record: the pairs the page shows are chosen right after
// the screen (so that only they are scored and given their facts), and the
// page's content is put together from them and the run's own facts. Only a
// sample of other pairs, for context, is scored here, with the scan's own
// score functions.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "report/follow_up_table.h"
#include "report/report_content.h"
#include "search/nondominated_front.h"
#include "search/screen_record.h"
#include "stats/aic_score.h"
#include "stats/k2_score.h"

// Other pairs drawn for context, at most.
inline constexpr int64_t REPORT_SAMPLE_PAIRS = 20000;

// The pairs the page shows, chosen once.
struct ReportChoice {
    std::vector<ReportPair> front;    // every front pair, as the page has it, without facts
    std::vector<size_t> shown_front;  // indices into `front` (select_shown_front)
    std::vector<size_t> shown_passed; // indices into the record's passed pairs (shown_passed_pairs)
};

// `front` in ascending combination index; `screen` with its tested pairs and
// passed pairs kept (their scores need not be there yet).
ReportChoice choose_report_pairs(const GenotypeData& data, const std::vector<ScoredPair>& front,
                                 const ScreenRecord& screen);

// The pairs of the shown front pairs, for their facts.
std::vector<std::pair<int, int>> shown_front_pairs(const ReportChoice& chosen);

// The page's content. `run` holds what only the run knows (version, date,
// data path and size, the settings as shown, the loci read and what the
// filters left out, the pairs scored, the threshold, the fits, threads and
// processes, peak memory); the rest is taken from the data set. The shown
// passed pairs of `screen` scored; `facts` holds those of the shown front
// pairs; the sample is scored with `run.threads` threads and `aic_missing`.
ReportContent gather_report_content(const ReportRun& run, const GenotypeData& data,
                                    const LogFactorialTable& log_factorials, const std::vector<ScoredPair>& front,
                                    const ScreenRecord& screen, const ReportChoice& chosen,
                                    const std::vector<PairFollowUp>& facts, AicMissing aic_missing);
