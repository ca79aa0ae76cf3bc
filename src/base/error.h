#pragma once
// The one error type of the program, from the readers of data/ up to the
// run's phases. A function that can fail returns a `Failure`: nothing when
// it went well, otherwise an `Error` with its kind and the one console line
// that says what went wrong. The run prints that line once, at the top
// (run/run_driver.cpp), and leaves with the exit status of the kind.
//
// The kinds, after PLINK 2's PglErr:
//   malformed_input     a file or a setting that cannot be read as what it
//                       should be: a bad number, a short line, a broken
//                       header, a damaged checkpoint
//   inconsistent_input  input that reads well but does not fit together or
//                       with the run: a sample count that differs between
//                       files, a setting out of range, a checkpoint of
//                       another scan, an order other than 2
//   io                  a file that cannot be opened, read, written, locked
//                       or put in place
//   out_of_memory       the data set or its tables do not fit
//   interrupted         SIGINT or SIGTERM ended the run
//   internal            a fault of the program itself, which a user cannot
//                       mend: a bug, reported rather than hidden
//
// The exit status comes from the kind (`exit_status`): 1 for every kind, as
// the manual page promises for any failure; an interrupted run ends from its
// signal's own thread with 128 + the signal (run/console/interrupts.h) and
// never reaches the top with its error. The refusal of an interaction order
// other than 2 is no error: the run ends there as it should, with status 0.

#include <optional>
#include <string>

enum class ErrorKind { malformed_input, inconsistent_input, io, out_of_memory, interrupted, internal };

struct Error {
    ErrorKind kind = ErrorKind::internal;
    std::string message;  // the console line; may begin with a line end
};

// What a step that can fail ends with: nothing when it succeeded.
using Failure = std::optional<Error>;

inline int exit_status(ErrorKind kind) {
    (void)kind;  // every kind alike, for now; the kind stays the one place to decide
    return 1;
}

// The kind as a word, for the log and for tests.
inline const char* error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::malformed_input: return "malformed input";
        case ErrorKind::inconsistent_input: return "inconsistent input";
        case ErrorKind::io: return "input/output";
        case ErrorKind::out_of_memory: return "out of memory";
        case ErrorKind::interrupted: return "interrupted";
        case ErrorKind::internal: return "internal";
    }
    return "internal";
}
