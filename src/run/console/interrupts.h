#pragma once
// SIGINT and SIGTERM at any moment of a run, in every phase alike: the
// handler only hands the signal to a thread of its own, which saves what the
// current phase says must be saved (the checkpoint of a scan), removes every
// temporary of the run's outputs (base/atomic_output.h), prints the one
// "Interrupted" line and ends the process with status 128 + the signal.
// Earlier outputs are never touched: a run that is interrupted while it puts
// its files in place finishes that first (they go in together or not at
// all).

#include <functional>
#include <string>

// Installs the handlers and starts the thread. Once, at the start of a run.
// `quiet`: the process waits for the job to end it and says nothing (the
// other processes of an MPI job, whose rank 0 saves and speaks for the job),
// ending on its own with 128 + the signal only after half a minute.
void watch_interrupts(bool quiet = false);

// From now on a signal ends the process at once, without a word: the run
// has said why it ends and is ending its MPI job, which signals every rank,
// this one too.
void end_interrupts_silently();

// The run ends on its own account (an MPI job that lost a process) as an
// interrupt ends it: what the current phase says must be saved is saved, the
// lock file and the temporaries are removed, and one line is printed:
// `cause`, then what was saved ("; the checkpoint ... holds N of M pairs
// scored"). `end` then ends the process; a signal that came first is
// answered instead, as any signal is. Only after watch_interrupts.
[[noreturn]] void end_run_as_interrupted(const std::string& cause, void (*end)());

// What an interrupt does from now on: `last_words` saves what must be saved
// and returns the line to print. Runs on the interrupt's thread, while the
// run's other threads go on.
void on_interrupt(std::function<std::string()> last_words);

// The line from now on, with nothing to save.
void on_interrupt_say(const std::string& line);

// Runs just before the line is printed (to clear a live progress line).
void before_interrupt_line(std::function<void()> clear);

// What a signal's line names as its cause from now on, in front of what was
// saved, or "" for none (the signal itself): rank 0 of an MPI job that
// mpirun ends because a process of it died. Runs on the interrupt's thread.
void name_cause_of_interrupt(std::function<std::string()> cause);

// One more file to remove when the run is interrupted (a lock file); ""
// adds none.
void remove_on_interrupt(const std::string& path);

// For the tests only: once `interrupt_at_for_tests` has named `moment`
// ("loading", "scan", "post-processing", "results", "report"), optionally
// followed by ":INT", the process sends itself SIGTERM (or SIGINT) there and
// waits for the interrupt to end it, so that every moment of a run can be
// reached without timing. With ":STOP" it stops itself there (SIGSTOP) and
// goes on when it is continued: a run held at a moment while another starts. The program never names one; only its test-only
// build does (tests/support/test_hooks_main.cpp).
void interrupt_point(const char* moment);
void interrupt_at_for_tests(const std::string& moment);
