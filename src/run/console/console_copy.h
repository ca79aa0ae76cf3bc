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

#include <string>

#include "base/error.h"

// From here on std::cout and std::cerr are copied (into memory, until
// open_run_log). The console sees exactly the same bytes.
void begin_console_copy();

// Creates or empties the log at `path` and writes `head`, then everything
// copied so far; every later line follows as it is written. The failure
// (io), with its console line, when the file cannot be created; the copy
// then goes on into nothing.
Failure open_run_log(const std::string& path, const std::string& head);

// No log for this run: what was held is dropped and nothing more is kept.
void forget_console_copy();

// Puts std::cout and std::cerr back as they were and closes the log, with
// whatever was written after the last line end.
void end_console_copy();

// Text that the run writes to a descriptor itself, beside the streams (a
// note over the live progress line, the line of an interrupted run): the log
// gets it as though it had gone through them.
void copy_to_run_log(const std::string& text);
