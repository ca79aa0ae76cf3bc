#pragma once
#include "run/run_plan.h"
#include "run/run_state.h"

// The covariates of the adjusted follow-up fits, when the covariates
// setting names a file: read for the loaded samples into
// `state.covariates`, with their console line (the columns, the reference
// of each categorical one, the samples with every value) and a note when
// samples of the data set have no row. Nothing without the setting, and
// nothing on a process of a job that only scores.
Failure covariate_phase(const RunPlan& plan, RunState& state);
