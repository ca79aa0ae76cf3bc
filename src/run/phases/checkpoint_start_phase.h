#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// What the scan starts from: with a checkpoint setting, what an earlier run
// of the same scan left there (and a line that says so), otherwise nothing
// scored. A checkpoint that does not match the run ends it.
Failure checkpoint_start_phase(const RunPlan& plan, RunState& state);
