#pragma once
// The HTML report of a run (`report PATH`). Prints nothing. Its path is
// checked before the scan with the other outputs (run/settings/output_paths.h);
// once the run has succeeded its content is gathered (report/report_gathering.h)
// from the front, the screen's record, the pairs chosen for the page and
// their facts, and what only the run knows; the page is written whole or
// not at all with the other outputs.

#include "run/run_plan.h"
#include "run/run_state.h"

// The page's content, when a report is asked for and the results file took
// its tables.
Failure report_phase(const RunPlan& plan, RunState& state);
