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
#include "base/error.h"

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
Failure lock_checkpoint(const std::string& path, CheckpointLock& lock);

// Reads the checkpoint at `path` when there is one (`found`, and `out`
// filled). The refusal, whose line says what cannot be read (io), what is
// damaged (malformed input) or what does not match the run (inconsistent
// input); nothing when there is no checkpoint or it was read.
Failure load_checkpoint(const std::string& path, const CheckpointIdentity& identity, int64_t combinations,
                        Checkpoint& out, bool& found);

// What the scan of a run starts from: with a `checkpoint` setting, the
// checkpoint there when it matches the run (`resumed`); nothing scored
// otherwise. The refusal as load_checkpoint gives it.
Failure scan_start(const Parameters& params, const GenotypeData& data, int64_t combinations, Checkpoint& start,
                   bool& resumed);

// "Resuming from the checkpoint "<path>": <n> of <C> pairs already scored".
std::string resume_line(const std::string& path, const Checkpoint& start);

// Replaces the checkpoint at `path` by `checkpoint`, whole: written beside it,
// flushed to disk and renamed over it. The failure (io) when it cannot.
Failure save_checkpoint(const std::string& path, const Checkpoint& checkpoint);

// After the results file is written. The failure (io) when it stays.
Failure remove_checkpoint(const std::string& path);
