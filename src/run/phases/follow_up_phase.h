#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The facts of every pair that an output shows, worked out once into
// `state.follow_ups`: every row's pair of the table for programs, and the
// front pairs the page shows (state.report_choice), when each is asked for
// and the results file took its tables.
PhaseOutcome follow_up_phase(const RunPlan& plan, RunState& state);
