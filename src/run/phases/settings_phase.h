#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// Reads parameters.txt (a missing file leaves the defaults, which the checks
// refuse), echoes the settings, notes likely mistakes on standard error and
// makes the plan of the run.
Failure settings_phase(RunPlan& plan, RunState& state);
