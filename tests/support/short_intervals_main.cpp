// The program as the tests that reach every moment of a checkpoint run it:
// the same entry as epifront, with the checkpoint saved every
// EPIFRONT_TEST_CHECKPOINT_MS milliseconds instead of once a minute. Built
// for the tests only and never installed, so that no user can meet the
// variable.

#include <cstdlib>

#include "run/entry.h"

int main(int argc, char** argv) {
    RunTimings timings;
    if (const char* interval = std::getenv("EPIFRONT_TEST_CHECKPOINT_MS"))
        if (const long long value = std::atoll(interval); value > 0) timings.checkpoint_interval_ms = value;
    return epifront_main(argc, argv, timings);
}
