#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The results file's two tables: the front with its scores, then the screen
// of the front's loci, whose pairs that pass are written as they are found
// and recorded (search/screen_record.h). A file that cannot take the first
// table is not given the screen; the write error stays in `state.results`
// and ends the run when the file is put in place.
Failure results_phase(const RunPlan& plan, RunState& state);
