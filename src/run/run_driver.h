#pragma once

#include "run/run_phases.h"

#include <string>
#include <vector>

#include "run/command_line.h"

// One whole run in the working directory: settings (from the parameter file
// and the flags of `line`), loading, the scan, the results file, with the
// console transcript on standard output and, on standard error, the notes on
// likely mistakes and the closing summary; the log, when one is asked for,
// gets `command_words` (argv) in its head. Returns the process exit status.
int run_epifront(const DistributedScan* distributed, const CommandLine& line,
                 const std::vector<std::string>& command_words);
