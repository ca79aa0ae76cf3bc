/*
 * Starts a program in a forked child and reports how it ended, for tests that act on it while it
 * runs. A positive pid in ProgramProcess marks a child still to be reaped; wait, or the polling in
 * kill_when_created, sets it back to -1 afterwards. kill_and_wait and the destructor check it
 * first, so that a number the system may have reused is not signalled. run_with_terminal reaps its
 * own child before it returns.
 */
#include "support/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/run_program.h"

namespace {

// An exit with code 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
int decode_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Entries are split at spaces, so a value cannot hold one. The first = ends the name: "A=1 B=x=y"
// sets A to 1 and B to x=y, and an entry without = is skipped. Called only in the child, it leaves
// the tests' own environment alone.
void put_environment(const std::string& environment) {
    size_t at = 0;
    while (at < environment.size()) {
        size_t end = environment.find(' ', at);
        if (end == std::string::npos) end = environment.size();
        const std::string entry = environment.substr(at, end - at);
        const size_t equals = entry.find('=');
        if (equals != std::string::npos) setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        at = end + 1;
    }
}

}  // namespace

ProgramProcess::ProgramProcess(const std::string& dir, const std::string& program, const std::string& stdout_name,
                               const std::string& stderr_name, const std::string& environment) {
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        if (chdir(dir.c_str()) != 0) _exit(127);
        put_environment(environment);
        const int out = open(stdout_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Without a name of its own, standard error shares the descriptor of standard output and
        // so its file offset; opening the file twice would let the streams overwrite each other.
        const int err = stderr_name.empty() ? out : open(stderr_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

ProgramProcess::~ProgramProcess() {
    if (pid > 0) kill_and_wait(SIGKILL);
}

int ProgramProcess::wait() {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return decode_status(status);
}

int ProgramProcess::kill_and_wait(int signal_number) {
    if (pid <= 0) return -1;
    ::kill(pid, signal_number);
    return wait();
}

bool kill_when_created(ProgramProcess& process, const std::string& dir, const std::string& prefix, int timeout_ms) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    inotify_add_watch(watch, dir.c_str(), IN_CREATE);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool killed = false;
    alignas(inotify_event) char buffer[8192];
    while (!killed && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(process.pid, &status, WNOHANG) == process.pid) {
            process.pid = -1;
            break;
        }
        pollfd ready{watch, POLLIN, 0};
        // Waits at most 5 ms, so that the process's end and the deadline are checked even when no
        // file appears.
        if (poll(&ready, 1, 5) <= 0) continue;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strncmp(event->name, prefix.c_str(), prefix.size()) == 0) {
                ::kill(process.pid, SIGKILL);
                killed = true;
                break;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    // Reaps the killed process, and also ends one that outlived the timeout.
    if (process.pid > 0) process.kill_and_wait(SIGKILL);
    return killed;
}

TerminalRun run_with_terminal(const std::string& dir, const std::string& program, bool stdout_on_terminal) {
    TerminalRun run;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!stdout_on_terminal) {
            const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0) _exit(127);
            dup2(out, 1);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    char buffer[4096];
    // Drained before waitpid, since a program blocked on a full terminal buffer would not end.
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) run.terminal.append(buffer, static_cast<size_t>(got));
        else if (got < 0 && errno == EINTR) continue;
        else break;  // EIO once the program has closed its side
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_status = decode_status(status);
    if (!stdout_on_terminal) run.output = read_file(dir + "/stdout.txt");
    return run;
}
