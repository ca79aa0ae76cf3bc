#pragma once
// The real program as a process of its own, for tests that must reach it
// while it runs: kill it at a chosen moment, or give it a terminal.

#include <sys/types.h>

#include <string>

// The program started in `dir` with standard output (and standard error,
// unless `stderr_name` is given) in files there, and `environment` entries
// (NAME=value) added.
struct ProgramProcess {
    pid_t pid = -1;
    ProgramProcess(const std::string& dir, const std::string& program, const std::string& stdout_name,
                   const std::string& stderr_name, const std::string& environment = "");
    ~ProgramProcess();  // kills a process that still runs
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Waits for the end: the exit status, or 128 + the signal.
    int wait();
    // Sends a signal and waits for the end.
    int kill_and_wait(int signal_number);
};

// Waits until a file whose name starts with `prefix` is created in `dir`
// (or `timeout_ms` pass, or `process` ends), then kills the process at once
// with SIGKILL. True when the kill came on such a creation.
bool kill_when_created(ProgramProcess& process, const std::string& dir, const std::string& prefix, int timeout_ms);

// A run with standard error on a terminal (a pseudo-terminal whose output is
// collected) and standard output in a file, or on the terminal as well.
struct TerminalRun {
    int exit_status = -1;
    std::string terminal;  // everything the terminal received
    std::string output;    // standard output, when it went to a file
};
TerminalRun run_with_terminal(const std::string& dir, const std::string& program, bool stdout_on_terminal);
