#pragma once
// The checkpoint file of a run: checked before loading with the other
// outputs (run/settings/output_paths.h), read and matched
// against the run once the data is loaded, saved whole or not at all, and
// removed once the results file is written.

#include <string>

#include "base/file_lock.h"
#include "data/genotype_data.h"
#include "run/checkpoint/checkpoint_format.h"
#include "run/settings/parameters.h"
#include "run/run_failure.h"

// The fingerprint that a checkpoint of this data and these settings carries.
CheckpointIdentity checkpoint_identity(const GenotypeData& data, const Parameters& params);

// The checkpoint of one run at a time: two runs that shared one would
// overwrite each other's saves. Held from before loading to the end of the
// process; given back (and its lock file removed) when this is destroyed.
struct CheckpointLock {
    PlaceLock lock;
    CheckpointLock() = default;
    CheckpointLock(const CheckpointLock&) = delete;
    CheckpointLock& operator=(const CheckpointLock&) = delete;
    ~CheckpointLock() { release_place_lock(lock); }
};

// Takes the lock of the checkpoint at `path` (nothing without one); the
// refusal when another run holds it or it cannot be made.
PhaseOutcome lock_checkpoint(const std::string& path, CheckpointLock& lock);

enum class CheckpointLoad { ABSENT, RESUME, REFUSED };

// Reads the checkpoint at `path` when there is one. RESUME fills `out`;
// REFUSED sets `line` to the one line that says what does not match or what
// is damaged.
CheckpointLoad load_checkpoint(const std::string& path, const CheckpointIdentity& identity, int64_t combinations,
                               Checkpoint& out, std::string& line);

// What the scan of a run starts from: with a `checkpoint` setting, the
// checkpoint there when it matches the run (RESUME); nothing scored
// otherwise (ABSENT). REFUSED sets `line`.
CheckpointLoad scan_start(const Parameters& params, const GenotypeData& data, int64_t combinations, Checkpoint& start,
                          std::string& line);

// "Resuming from the checkpoint "<path>": <n> of <C> pairs already scored".
std::string resume_line(const std::string& path, const Checkpoint& start);

// Replaces the checkpoint at `path` by `checkpoint`, whole: written beside it,
// flushed to disk and renamed over it. False with `error` set when it cannot.
bool save_checkpoint(const std::string& path, const Checkpoint& checkpoint, std::string& error);

// After the results file is written. False with `error` set when it stays.
bool remove_checkpoint(const std::string& path, std::string& error);
