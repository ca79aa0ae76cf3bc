#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The rows of the table for programs (report/tsv_rows.h), when it is asked
// for and the results file took its tables; it is written with the other
// outputs.
Failure tsv_phase(const RunPlan& plan, RunState& state);
