#pragma once
// One run at a time writes an output: two runs with one `--out` prefix, or
// one log, would otherwise both end well with their files mixed. Each file
// that the run puts in place (the results file, the tsv, the report, the
// log) is locked before the data is read, with a lock file beside it
// (base/file_lock.h: .<name>.lock, holding the holder's process id), so
// that a second run naming any of them is refused at once, naming the
// holder. A prefix's files are all locked, so a prefix is one run's; when
// only `outfile` is given, the results file is, and so on for each output.
// The lock of a run that was killed blocks no one. An output that is not a
// regular file (/dev/null, /dev/stdout, a FIFO) is written directly and
// shared by nature: it is not locked.

#include <vector>

#include "base/error.h"
#include "base/file_lock.h"
#include "run/settings/parameters.h"

// Held from before loading to the end of the run; given back (and the lock
// files removed) when destroyed.
struct OutputLocks {
    std::vector<PlaceLock> held;
    OutputLocks() = default;
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;
    ~OutputLocks();
};

// Takes the lock of every output of `settings` but the checkpoint (which
// has its own: run/checkpoint/checkpoint_file.h). The refusal when another
// run holds one, or one cannot be made; the locks taken by then are given
// back.
Failure lock_outputs(const Parameters& settings, OutputLocks& locks);
