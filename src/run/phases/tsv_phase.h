#pragma once
// The rows of the table for programs: every pair on the front with its
// chi-square statistic and p-value, and every pair that passes the screen
// without being on the front with its K2 score and AIC, in ascending pair
// order. All of it comes from the scan's front and the screen's record.

#include <vector>

#include "report/tsv_table.h"
#include "run/run_plan.h"
#include "run/run_state.h"
#include "search/screen_record.h"

// `front` in ascending combination index; `screen` with its tested pairs
// and scored passed pairs kept.
std::vector<TsvRow> tsv_rows(int locus_count, const std::vector<ScoredPair>& front, const ScreenRecord& screen);

// The rows, when the table for programs is asked for and the results file
// took its tables; it is written with the other outputs.
Failure tsv_phase(const RunPlan& plan, RunState& state);
