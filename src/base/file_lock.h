#pragma once
// A lock that one process at a time holds on a file's place: the lock file
// .<name>.lock beside it (after following a link at the end), locked with
// flock and holding the holder's process id. The kernel drops the lock when
// its holder ends in any way, so the lock of a process that died does not
// block: the file it left is taken over.

#include <string>

struct PlaceLock {
    std::string lock_path;
    int fd = -1;
};

enum class LockOutcome { taken, held, failed };

// Takes the lock of `path`. HELD when another process holds it, with its
// process id in `holder` (empty when it wrote none); FAILED when the lock
// file cannot be made, with the errno value in `error_number`.
LockOutcome take_place_lock(const std::string& path, PlaceLock& lock, std::string& holder, int& error_number);

// Gives the lock back and removes its file. Safe to call when not held.
void release_place_lock(PlaceLock& lock);
