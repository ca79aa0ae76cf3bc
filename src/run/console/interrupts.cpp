#include "run/console/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/atomic_output.h"
#include "base/write_all.h"
#include "run/console/console_copy.h"
#include "run/console/failure_echo.h"

namespace {

constexpr unsigned QUIET_GRACE_SECONDS = 30;

int wake_pipe[2] = {-1, -1};
std::atomic<int> caught{0};
bool quiet_process = false;
std::atomic<bool> silent_end{false};

// What the current phase says; taken by the interrupt's thread.
std::mutex state_lock;
std::function<std::string()> saver;
std::string plain_line = "Interrupted: no output was replaced";
std::function<void()> clear_line;
std::vector<std::string> lock_files;
std::function<std::string()> cause_of_signal;

// Set before the run starts and only read after.
std::string interrupt_moment;

extern "C" void hand_over(int signal_number) {
    int expected = 0;
    if (!caught.compare_exchange_strong(expected, signal_number)) return;
    const char byte = 1;
    // Async-signal-safe; a full pipe cannot happen with one byte.
    (void)!::write(wake_pipe[1], &byte, 1);
}

// Saves what the current phase says must be saved, clears the live line,
// removes the lock files and every temporary; returns the line that says so,
// or, with `cause` (or a cause named for a signal), the cause followed by
// what was saved.
std::string leave_run(const std::string* cause) {
    // Held to the end: no phase changes what is said from now on.
    state_lock.lock();
    const std::string signal_cause = !cause && cause_of_signal ? cause_of_signal() : std::string();
    if (!signal_cause.empty()) cause = &signal_cause;
    std::string line = saver ? saver() : cause ? std::string() : plain_line;
    if (clear_line) clear_line();
    for (const std::string& lock_file : lock_files) ::unlink(lock_file.c_str());
    // Waits for outputs that are being put in place, then removes every
    // temporary; nothing is placed after it.
    remove_live_temporaries();
    if (outputs_placed()) line = "Interrupted after the outputs were written";
    if (!cause) return line;
    const std::string interrupted = "Interrupted: ";
    if (line.compare(0, interrupted.size(), interrupted) == 0) line.erase(0, interrupted.size());
    return line.empty() ? *cause : *cause + "; " + line;
}

[[noreturn]] void end_interrupted() {
    char byte;
    while (::read(wake_pipe[0], &byte, 1) < 0) {
    }
    const int signal_number = caught.load();
    if (silent_end.load()) std::_Exit(128 + signal_number);
    if (quiet_process) {
        // mpirun hands the signal to every rank and ends the job at the
        // first rank that ends: this one waits for rank 0 to save the
        // checkpoint, say so and end, and ends on its own only when that
        // does not come.
        ::sleep(QUIET_GRACE_SECONDS);
        std::_Exit(128 + signal_number);
    }
    const std::string line = leave_run(nullptr);
    if (!quiet_process) {
        copy_to_run_log(line + "\n");
        write_all(STDOUT_FILENO, line + "\n");
        // As any early end: seen on standard error too when the console
        // goes to a file, once when both streams are one.
        const std::string for_errors = failure_line_for_errors(line, output_and_errors_are_one_file());
        if (!for_errors.empty()) write_all(STDERR_FILENO, for_errors + "\n");
    }
    std::_Exit(128 + signal_number);
}

}  // namespace

void watch_interrupts(bool quiet) {
    static std::once_flag started;
    std::call_once(started, [quiet] {
        quiet_process = quiet;
        if (::pipe(wake_pipe) != 0) return;
        struct sigaction action {};
        action.sa_handler = hand_over;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        std::thread(end_interrupted).detach();
    });
}

void end_interrupts_silently() { silent_end.store(true); }

void end_run_as_interrupted(const std::string& cause, void (*end)()) {
    int expected = 0;
    // A signal that came first is being answered: it speaks and ends.
    if (!caught.compare_exchange_strong(expected, -1))
        for (;;) ::pause();
    const std::string line = leave_run(&cause);
    copy_to_run_log(line + "\n");
    write_all(STDOUT_FILENO, line + "\n");
    silent_end.store(true);
    end();
    std::_Exit(1);
}

void on_interrupt(std::function<std::string()> last_words) {
    std::lock_guard<std::mutex> guard(state_lock);
    saver = std::move(last_words);
}

void on_interrupt_say(const std::string& line) {
    std::lock_guard<std::mutex> guard(state_lock);
    saver = nullptr;
    plain_line = line;
}

void before_interrupt_line(std::function<void()> clear) {
    std::lock_guard<std::mutex> guard(state_lock);
    clear_line = std::move(clear);
}

void name_cause_of_interrupt(std::function<std::string()> cause) {
    std::lock_guard<std::mutex> guard(state_lock);
    cause_of_signal = std::move(cause);
}

void remove_on_interrupt(const std::string& path) {
    if (path.empty()) return;
    std::lock_guard<std::mutex> guard(state_lock);
    lock_files.push_back(path);
}

void interrupt_at_for_tests(const std::string& moment) { interrupt_moment = moment; }

void interrupt_point(const char* moment) {
    if (interrupt_moment.empty()) return;
    const char* wanted = interrupt_moment.c_str();
    const size_t length = std::strlen(moment);
    if (std::strncmp(wanted, moment, length) != 0 || (wanted[length] != '\0' && wanted[length] != ':')) return;
    if (std::strcmp(wanted + length, ":STOP") == 0) {
        // Stopped here until SIGCONT, holding what the run holds by then.
        ::raise(SIGSTOP);
        return;
    }
    ::raise(std::strcmp(wanted + length, ":INT") == 0 ? SIGINT : SIGTERM);
    for (;;) ::pause();
}
