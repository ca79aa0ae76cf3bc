#pragma once
// How a run ends on the failure of one of its outputs, wherever it happens:
// while the results file is written (results_phase.cpp) or while the outputs
// are put in place (outputs_in_place.cpp). Nothing is replaced, and when the
// run asked for more than the results file its line says so (the results
// file alone is never replaced by a failed run, as the README says).

#include "base/error.h"
#include "run/settings/parameters.h"

// The outputs that `settings` ask for: the results file, the tsv, the report,
// the log.
int outputs_asked(const Parameters& settings);

// `failure` as the run ends with it, its kind kept.
Error nothing_replaced(const Error& failure, int outputs_asked);
