#pragma once

#include "run/run_phases.h"

#include <string>
#include <vector>

// One whole run in the working directory: settings, loading, the scan, the
// results file, with the console transcript on standard output and, on
// standard error, the notes on likely mistakes (the command-line `arguments`,
// which it ignores, among them) and the closing summary. Returns the process
// exit status.
int run_epifront(const DistributedScan* distributed = nullptr, const std::vector<std::string>& arguments = {});
