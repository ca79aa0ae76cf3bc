#pragma once
// The run's log file: a head that says what ran (the command line, the
// settings in force), then every byte that the run writes to standard output
// and standard error, in the order it writes them, as PLINK's .log holds.
//
// Both std::cout and std::cerr are copied through one sink, so the log keeps
// the program's order even where the two streams part on a terminal. The
// copy starts before the first line, when the log's path is not known yet;
// what comes before the file is opened is held and written first. Each line
// reaches the file as it ends, so a run that crashes leaves everything up to
// its last complete line.
//
// The log is an output like the others: while the run goes it is written at
// PATH.part (run_log_part_path), where a person can watch it, and it is put
// in place of PATH together with the results (finish_run_log gives the
// record for base/atomic_output.h's place_atomic_outputs), so that a run
// that fails or is interrupted leaves the earlier log beside the earlier
// results; its own log stays at PATH.part. A log that is not a regular file
// (/dev/stdout, a FIFO) is written directly, as any output is.

#include <string>

#include "base/atomic_output.h"
#include "base/error.h"

// From here on std::cout and std::cerr are copied (into memory, until
// open_run_log). The console sees exactly the same bytes.
void begin_console_copy();

// Where the log of `path` is written while the run goes: PATH.part beside
// the file that `path` names (through a link at `path`).
std::string run_log_part_path(const std::string& path);

// Creates the log of `path` (at its .part, or at `path` itself when that is
// not a regular file) and writes `head`, then everything copied so far;
// every later line follows as it is written. The failure (io), with its
// console line, when the file cannot be created or that much cannot be
// written (/dev/full); the copy then goes on into nothing.
Failure open_run_log(const std::string& path, const std::string& head);

// Every complete line so far on disk, and `placed` made the record that puts
// the log in place with the run's other outputs (finished; kept where it is
// when dropped). The failure (io) of any line that could not be written,
// since the log opened. Lines that come later go on into the same file,
// which is in place by then.
Failure finish_run_log(AtomicOutput& placed);

// Text for standard output and not the log: the console's progress lines,
// which a log of hours would drown in (the log has its own, fewer).
void print_to_console_only(const std::string& text);

// No log for this run: what was held is dropped and nothing more is kept.
void forget_console_copy();

// Puts std::cout and std::cerr back as they were and closes the log, with
// whatever was written after the last line end.
void end_console_copy();

// Text that the run writes to a descriptor itself, beside the streams (a
// note over the live progress line, the line of an interrupted run): the log
// gets it as though it had gone through them.
void copy_to_run_log(const std::string& text);
