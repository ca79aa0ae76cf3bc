#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The results file's two tables: the front with its scores, then the screen
// of the front's loci, whose pairs that pass are written as they are found
// and recorded (search/screen_record.h). A write error ends the run here,
// after the table it happened in: a file that cannot take the first table is
// not given the screen. Nothing is replaced then, and the file's temporary
// is removed (output_failure.h).
Failure results_phase(const RunPlan& plan, RunState& state);
