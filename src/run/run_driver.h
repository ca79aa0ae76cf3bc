#pragma once

#include "run/run_phases.h"

// One whole run in the working directory: settings, loading, the scan, the
// results file, with the console transcript. Returns the process exit status.
int run_epifront(const DistributedScan* distributed = nullptr);
