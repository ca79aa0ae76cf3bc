// The program as the tests that must reach a moment of a run exactly run it:
// the same entry as epifront, with the checkpoint saved every
// EPIFRONT_TEST_CHECKPOINT_MS milliseconds instead of once a minute, and a
// signal sent at the moment that EPIFRONT_TEST_INTERRUPT_AT names
// (run/console/interrupts.h). Built for the tests only and never installed, so that
// no user can meet either variable.

#include <cstdlib>

#include "run/entry.h"
#include "run/console/interrupts.h"

int main(int argc, char** argv) {
    RunTimings timings;
    if (const char* interval = std::getenv("EPIFRONT_TEST_CHECKPOINT_MS"))
        if (const long long value = std::atoll(interval); value > 0) timings.checkpoint_interval_ms = value;
    if (const char* moment = std::getenv("EPIFRONT_TEST_INTERRUPT_AT")) interrupt_at_for_tests(moment);
    return epifront_main(argc, argv, timings);
}
