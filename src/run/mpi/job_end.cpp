#include "run/mpi/job_end.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "run/console/interrupts.h"
#include "run/mpi/mpi_run.h"

namespace mpi_scan {
namespace {

// A process of its own, out of the job's process group so that the abort
// does not end it: once the grace is over and the launcher is still there,
// it ends the launcher. Only async-signal-safe calls after fork().
void start_launcher_watch() {
    const pid_t launcher = ::getppid();
    if (launcher <= 1) return;
    const pid_t watch = ::fork();
    if (watch != 0) return;
    ::setsid();
    // Holds none of the job's pipes, so that mpirun does not wait on them.
    for (int fd = 0; fd < 1024; ++fd) ::close(fd);
    for (unsigned tenth = 0; tenth < ABORT_GRACE_SECONDS * 10; ++tenth) {
        if (::kill(launcher, 0) != 0) _exit(0);
        ::usleep(100 * 1000);
    }
    ::kill(launcher, SIGKILL);
    _exit(0);
}

void abort_within_grace() {
    start_launcher_watch();
    abort_mpi_job(1);
}

}  // namespace

void end_job_with_line(const std::string& line) {
    std::cout << std::flush;
    end_run_as_interrupted(line, &abort_within_grace);
}

}  // namespace mpi_scan
