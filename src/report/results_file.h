#pragma once
// The results file: the nondominated pairs with their two scores, then the
// pairs that pass the chi-square screen, as two fixed-width tables. Each line
// is flushed as it ends; the first write error stops all further writing and
// is kept for the run to report.

#include <cstdio>
#include <string>

struct ResultsFile {
    std::string path;
    FILE* stream = nullptr;
    std::string error;  // empty until a write fails
};

// True when `path` could be created or written without changing an existing
// file now: its folder exists and is writable, and an existing file is a
// writable regular file or device (a folder or a FIFO is refused).
bool results_file_writable(const std::string& path);

// True when both paths exist and name the same file (the same inode on the
// same device), whatever links or folders lead to it.
bool same_file(const std::string& a, const std::string& b);

// Creates or empties the file. False (with `error` set) when it cannot.
bool open_results_file(ResultsFile& file, const std::string& path);

// One row of either table: two names and two numbers, left-justified in
// columns of 10, 10, 20 and 20 characters. A name of 10 characters or more is
// written whole and followed by one blank; a longer number is written whole.
std::string format_row(const std::string& first, const std::string& second, double a, double b);

void write_nondominated_head(ResultsFile& file);
void write_final_table_head(ResultsFile& file);
void write_row(ResultsFile& file, const std::string& first, const std::string& second, double a, double b);

// Closes the stream; false (with `error` set) when the last data could not be
// written.
bool close_results_file(ResultsFile& file);
