#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The end of a run whose outputs are in place: the data released, the
// checkpoint removed, the elapsed time on the console, and on standard error
// the closing summary and the note on a front of undefined AICs.
Failure closing_phase(const RunPlan& plan, RunState& state);
