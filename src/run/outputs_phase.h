#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// Puts the results file, the table for programs and the report in place,
// each whole or not at all, before the run says it has ended. The first that
// cannot be written ends the run with its line.
PhaseOutcome outputs_phase(const RunPlan& plan, RunState& state);
