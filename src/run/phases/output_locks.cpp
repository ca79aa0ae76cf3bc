/*
 * Locks the run's outputs one after another and keeps the locks in OutputLocks, whose destructor
 * gives them back. Either every output that needs a lock has one on return, or none is held.
 */
#include "run/phases/output_locks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text.h"
#include "run/settings/output_paths.h"

namespace {

// What base/atomic_output.h writes beside its place and renames: a regular
// file, or none yet.
bool put_in_place(const std::string& path) {
    struct stat st;
    // A path with nothing there yet counts as a regular file to come. If stat fails for another
    // reason, such as a directory that may not be searched, the answer is no and lock_outputs
    // passes the path by.
    return ::stat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
}

void release_all(OutputLocks& locks) {
    for (PlaceLock& lock : locks.held) release_place_lock(lock);
    // Emptied so that the destructor, which runs after a refusal too, does not release the same
    // locks again.
    locks.held.clear();
}

Failure lock_one(const char* label, const std::string& path, OutputLocks& locks) {
    PlaceLock lock;
    std::string holder;
    int error = 0;
    switch (take_place_lock(path, lock, holder, error)) {
        case LockOutcome::taken: locks.held.push_back(lock); return std::nullopt;
        case LockOutcome::held:
            return Error{ErrorKind::io, "The " + std::string(label) + " " + quoted(path) + " is in use by another run" +
                                            (holder.empty() ? std::string() : " (process " + holder + ")") +
                                            ": let it end, or give this run outputs of its own"};
        // Leaves the switch for the return below, which words the system error.
        case LockOutcome::failed: break;
    }
    return Error{ErrorKind::io, "Cannot lock the " + std::string(label) + " " + quoted(path) + ": " + std::strerror(error)};
}

}  // namespace

OutputLocks::~OutputLocks() { release_all(*this); }

Failure lock_outputs(const Parameters& settings, OutputLocks& locks) {
    for (const OutputFile& output : output_files()) {
        // output.path is a pointer to a member of Parameters, so the table of outputs picks the
        // setting to read.
        const std::string& path = settings.*output.path;
        if (output.kind == OutputKind::checkpoint || path.empty() || !put_in_place(path)) continue;
        if (Failure refusal = lock_one(output.label, path, locks)) {
            release_all(locks);
            return refusal;
        }
    }
    return std::nullopt;
}
