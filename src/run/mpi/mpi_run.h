#pragma once
#include <mpi.h>

#include <string>
#include <vector>

#include "run/settings/command_line.h"
#include "run/run_driver.h"

// The run under mpirun: rank 0 runs the ordinary driver with the scan spread
// over every rank of the job, each other rank scores its share in silence.
// Started without mpirun, it is a job of one process and runs as the plain
// program does. Returns the process exit status.
// Every rank takes its settings from the same command line `line`;
// `command_words` (argv) go to rank 0's log.
int run_epifront_mpi(int argc, char** argv, const CommandLine& line, const std::vector<std::string>& command_words,
                     const RunTimings& timings);

// The two ways, besides main's return, that a process of a job ends.
//
// Every process of the job, with `exit_status` when MPI is running, and
// this one in any case: a rank that cannot go on, or a lost link.
[[noreturn]] void abort_mpi_job(int exit_status);
// This rank alone, leaving the job in order while a thread of it still
// loads the data set (rank 0 has abandoned the run): a load cannot be
// interrupted, and waiting for it would hold up the end of the job, nor may
// a return from main run destructors under the loading thread.
[[noreturn]] void leave_mpi_job_under_loader(MPI_Comm comm, int exit_status);
