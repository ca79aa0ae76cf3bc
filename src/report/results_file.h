#pragma once
// The results file: the nondominated pairs with their two scores, then the
// pairs that pass the chi-square screen, as two fixed-width tables. A regular
// file is written beside its place and put there whole when it is closed, so
// a run that fails leaves the earlier file as it was; a device or FIFO is
// written directly, each line flushed as it ends. The first write error stops
// all further writing and is kept in the output (`output.failure`, of kind
// io) for the run to report.

#include <string>

#include "base/atomic_output.h"

struct ResultsFile {
    AtomicOutput output;  // with the first failure, once one has happened
};

// True when `path` could be created or written without changing an existing
// file now: an existing file is a writable regular file or device (a folder
// or a FIFO is refused), and the folder that a regular file is replaced in
// exists and is writable.
bool results_file_writable(const std::string& path);

// Starts the file; an earlier file stays as it was until the close. The
// failure when it cannot be started.
Failure open_results_file(ResultsFile& file, const std::string& path);

// One row of either table: two names and two numbers, left-justified in
// columns of 10, 10, 20 and 20 characters. A name of 10 characters or more is
// written whole and followed by one blank; a longer number is written whole.
std::string format_row(const std::string& first, const std::string& second, double a, double b);

void write_nondominated_head(ResultsFile& file);
void write_final_table_head(ResultsFile& file);
// The third table, of the interaction screen: after a blank line, the two
// loci, the likelihood-ratio statistic and its p-value.
void write_interaction_table_head(ResultsFile& file);
void write_row(ResultsFile& file, const std::string& first, const std::string& second, double a, double b);

// The first write failure so far, if any.
const Failure& results_file_failure(const ResultsFile& file);

// Puts the whole file in place; the failure (the earlier file untouched)
// when any of it could not be written.
Failure close_results_file(ResultsFile& file);

// Writes the whole file to disk beside its place, for a run that puts its
// files in place together (base/atomic_output.h, place_atomic_outputs);
// the failure (nothing left behind) when any of it could not be written.
Failure finish_results_file(ResultsFile& file);

// Drops what was written; the earlier file stays as it was.
void abandon_results_file(ResultsFile& file);
