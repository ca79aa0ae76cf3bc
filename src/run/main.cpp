/*
 * Passes the command line and default timings to epifront_main, whose result is the exit status.
 */
#include "run/entry.h"

int main(int argc, char** argv) { return epifront_main(argc, argv, RunTimings{}); }
