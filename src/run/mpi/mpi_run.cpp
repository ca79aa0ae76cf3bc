#include "run/mpi/mpi_run.h"

#include <mpi.h>

#include <cstdlib>
#include <iostream>

#include "run/console/interrupts.h"
#include "run/mpi/mpi_protocol.h"

int run_epifront_mpi(int argc, char** argv, const CommandLine& line, const std::vector<std::string>& command_words,
                     const RunTimings& timings) {
    // Only the main thread of each rank calls MPI; scoring threads never do.
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    // A failed call must come back to us, so that rank 0 can name the rank
    // it lost instead of the library ending the job on its own terms.
    MPI_Comm comm;
    MPI_Comm_dup(MPI_COMM_WORLD, &comm);
    MPI_Comm_set_errhandler(comm, MPI_ERRORS_RETURN);
    int rank = 0, size = 1;
    MPI_Comm_rank(comm, &rank);
    MPI_Comm_size(comm, &size);

    const int status = rank == 0 ? mpi_scan::run_coordinator(comm, size, line, command_words, timings)
                                 : mpi_scan::run_worker(comm, line);
    // The run has said how it ended; mpirun may still signal the ranks of a
    // job that fails while they leave it.
    end_interrupts_silently();
    MPI_Comm_free(&comm);
    MPI_Finalize();
    return status;
}

void abort_mpi_job(int exit_status) {
    std::cout << std::flush;
    // MPI_Abort signals every rank, this one too, and the job's line is said.
    end_interrupts_silently();
    int initialized = 0, finalized = 0;
    MPI_Initialized(&initialized);
    MPI_Finalized(&finalized);
    if (initialized && !finalized) MPI_Abort(MPI_COMM_WORLD, exit_status);
    // MPI_Abort does not come back; should it, this process still ends, and
    // without running destructors under the threads that may still score.
    std::_Exit(exit_status);
}

void leave_mpi_job_under_loader(MPI_Comm comm, int exit_status) {
    MPI_Comm_free(&comm);
    MPI_Finalize();
    std::_Exit(exit_status);
}
