#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// Loads the data set with its console lines and notes, checks that every
// other process of a job has the same one, and sets what follows from it:
// the number of pairs and the log-factorial table.
Failure data_phase(const RunPlan& plan, RunState& state);
