#pragma once
// An output file that appears whole or not at all.
//
// A regular file (or one that does not exist yet) is written to a temporary
// file in the same folder, which replaces it by rename only once everything
// is written and on disk: a run that fails half way (disk full, killed)
// leaves the earlier file as it was. Anything else, such as /dev/null,
// /dev/stdout or a FIFO, cannot be replaced and is written directly.
//
// The temporary is named .<name>.tmp-<pid>-<n> and locked (flock) by its
// writer until it is put in place or dropped, so that a later run can tell
// the temporaries of a process that died (SIGKILL, a crash) from those of a
// run still writing, and remove them. The temporaries a process holds are
// known process-wide, so that an interrupted run can remove them all.

#include <cstdio>
#include <string>
#include <vector>

#include "base/error.h"

struct AtomicOutput {
    std::string path;       // where the file ends up
    std::string temporary;  // the file being written; empty when writing directly
    std::string label;      // names the file in messages, e.g. "results file"
    FILE* stream = nullptr;
    int lock_fd = -1;       // holds the temporary's lock until it is placed or dropped
    bool finished = false;  // written whole and on disk, not yet in place
    // The temporary stays where it is when the output is dropped: a file a
    // person reads to see what the run did (the log), not half an output.
    bool kept_when_dropped = false;
    Failure failure;        // nothing until something fails; then the first failure, of kind io
};

// Starts the output. False (with `failure` set) when it cannot be started.
bool open_atomic_output(AtomicOutput& output, const std::string& path, const std::string& label);

// Appends text; after the first failure nothing more is written. False once
// anything has failed.
bool write_atomic_output(AtomicOutput& output, const std::string& text);

// Flushes the output to disk, the temporary kept: the first half of a
// commit, for a run that puts several files in place only once all of them
// are written. False (with `failure` set, the temporary removed) when any of
// it could not be written.
bool finish_atomic_output(AtomicOutput& output);

// Puts a finished output in place of `path`. False (with `failure` set, the
// earlier file untouched) when the rename fails.
bool place_atomic_output(AtomicOutput& output);

// finish_atomic_output, then place_atomic_output.
bool commit_atomic_output(AtomicOutput& output);

// Every finished output in place, or none: when one cannot be put in
// place, those already placed get their earlier files back (kept by a
// second link until every output is in place; an output whose earlier file
// could not be linked, on a file system without links, keeps the new one)
// and the failing output's failure is returned; the outputs not yet placed
// are dropped. The renames are done while no interrupt can remove the
// temporaries (see remove_live_temporaries), so an interrupted run has
// either none or all of them in place.
Failure place_atomic_outputs(const std::vector<AtomicOutput*>& outputs);

// True once place_atomic_outputs has put a run's outputs in place; read by
// an interrupt after remove_live_temporaries, when it is final.
bool outputs_placed();

// Drops what was written: the temporary file is removed (unless it is kept
// when dropped) and `path` is left as it was. Safe to call at any time, also
// after a commit.
void abandon_atomic_output(AtomicOutput& output);

// "Cannot write the <label> \"<path>\": <reason>".
std::string output_error_text(const AtomicOutput& output, int error_number);

// Removes every temporary that this process still holds, for a process that
// is about to end on an interrupt; waits for place_atomic_outputs to finish
// first. No output can be started, finished or placed afterwards.
void remove_live_temporaries();

// Removes the temporaries of `path` that a process left when it ended
// without removing them: those whose lock no one holds and whose process no
// longer exists. Returns how many were removed.
int remove_stale_temporaries(const std::string& path);
