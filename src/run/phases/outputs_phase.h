#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// Puts the results file, the table for programs, the report and the log in
// place, all or none (run/phases/outputs_in_place.h), before the run says it has ended.
Failure outputs_phase(const RunPlan& plan, RunState& state);
