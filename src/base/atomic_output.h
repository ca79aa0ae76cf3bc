#pragma once
// An output file that appears whole or not at all.
//
// A regular file (or one that does not exist yet) is written to a temporary
// file in the same folder, which replaces it by rename only once everything
// is written and on disk: a run that fails half way (disk full, killed)
// leaves the earlier file as it was. Anything else, such as /dev/null,
// /dev/stdout or a FIFO, cannot be replaced and is written directly.

#include <cstdio>
#include <string>

struct AtomicOutput {
    std::string path;       // where the file ends up
    std::string temporary;  // the file being written; empty when writing directly
    std::string label;      // names the file in messages, e.g. "results file"
    FILE* stream = nullptr;
    std::string error;      // empty until something fails
};

// Starts the output. False (with `error` set) when it cannot be started.
bool open_atomic_output(AtomicOutput& output, const std::string& path, const std::string& label);

// Appends text; after the first failure nothing more is written. False once
// anything has failed.
bool write_atomic_output(AtomicOutput& output, const std::string& text);

// Flushes the output to disk and puts it in place of `path`. False (with
// `error` set, and the earlier file untouched) when any step failed.
bool commit_atomic_output(AtomicOutput& output);

// Drops what was written: the temporary file is removed and `path` is left
// as it was. Safe to call at any time, also after a commit.
void abandon_atomic_output(AtomicOutput& output);

// "Cannot write the <label> \"<path>\": <reason>".
std::string output_error_text(const AtomicOutput& output, int error_number);
