#pragma once
#include "run/run_driver.h"

// The program from its command line to its exit status: --help, --version,
// or a run (under MPI in the MPI build), with every failure that a phase
// throws rather than returns ending in one line and exit status 1.
int epifront_main(int argc, char** argv, const RunTimings& timings);
