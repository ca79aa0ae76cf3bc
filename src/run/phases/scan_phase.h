#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The scan of the pairs that the checkpoint start leaves, with the progress
// lines, the live line and the checkpoint kept: the front of every pair, in
// ascending combination index. SIGINT or SIGTERM during the scan end the run
// with the checkpoint saved.
Failure scan_phase(const RunPlan& plan, RunState& state);
