#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/checkpoint_keeper.h"
#include "run/run_phases.h"

// What a test may shorten to reach every moment of a run in seconds; the
// program itself always runs with these values (no setting, no argument and
// no environment variable changes them).
struct RunTimings {
    int64_t checkpoint_interval_ms = CHECKPOINT_INTERVAL_MS;
};

// One whole run in the working directory: settings, loading, the scan, the
// results file, with the console transcript on standard output and, on
// standard error, the notes on likely mistakes (the command-line `arguments`,
// which it ignores, among them) and the closing summary. Returns the process
// exit status.
int run_epifront(const DistributedScan* distributed = nullptr, const std::vector<std::string>& arguments = {},
                 const RunTimings& timings = {});
