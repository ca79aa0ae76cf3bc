#pragma once
// How rank 0 ends a job that cannot go on (a process lost, dead or failed):
// in bounded time, whatever the state of the network.

#include <string>

namespace mpi_scan {

// Seconds that Open MPI is given to end the job after rank 0 has asked it
// to; past them rank 0's launcher (mpirun, on the node where rank 0 runs) is
// killed, as its abort waits for every host, one that cannot be reached too.
constexpr unsigned ABORT_GRACE_SECONDS = 5;

// Saves the checkpoint with everything merged so far, removes the lock file
// and the temporaries, prints `line` (with what was saved after it) and ends
// every process of the job: exit status 1, or 137 for mpirun when it had to
// be killed.
[[noreturn]] void end_job_with_line(const std::string& line);

}  // namespace mpi_scan
