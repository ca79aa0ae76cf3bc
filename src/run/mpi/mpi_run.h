#pragma once
#include <string>
#include <vector>

#include "run/command_line.h"

// The run under mpirun: rank 0 runs the ordinary driver with the scan spread
// over every rank of the job, each other rank scores its share in silence.
// Started without mpirun, it is a job of one process and runs as the plain
// program does. Returns the process exit status.
// Every rank takes its settings from the same command line `line`;
// `command_words` (argv) go to rank 0's log.
int run_epifront_mpi(int argc, char** argv, const CommandLine& line, const std::vector<std::string>& command_words);

// Ends every process of the job with `exit_status`, when MPI is running.
void end_mpi_job(int exit_status);
