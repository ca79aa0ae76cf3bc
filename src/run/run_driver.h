#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/checkpoint/checkpoint_keeper.h"
#include "run/settings/command_line.h"
#include "run/run_phases.h"

// What a test may shorten to reach every moment of a run in seconds; the
// program itself always runs with these values (no setting, no argument and
// no environment variable changes them).
struct RunTimings {
    int64_t checkpoint_interval_ms = CHECKPOINT_INTERVAL_MS;
};

// One whole run in the working directory: settings (from the parameter file
// and the flags of `line`), loading, the scan, the results file, with the
// console transcript on standard output and, on standard error, the notes on
// likely mistakes and the closing summary; the log, when one is asked for,
// gets `command_words` (argv) in its head. Returns the process exit status.
int run_epifront(const DistributedScan* distributed, const CommandLine& line,
                 const std::vector<std::string>& command_words, const RunTimings& timings = {});
