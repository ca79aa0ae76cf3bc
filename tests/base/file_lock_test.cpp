// The lock on a file's place: one holder at a time, the holder named to the
// others, and a holder that died blocks no one.

#include "base/file_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

// What another process gets when it tries the lock of `path`: its outcome
// as an exit status (0 taken, 1 held by `expected_holder`, 2 otherwise).
int outcome_in_child(const std::string& path, pid_t expected_holder, bool release) {
    const pid_t child = fork();
    if (child == 0) {
        PlaceLock lock;
        std::string holder;
        int error = 0;
        const LockOutcome got = take_place_lock(path, lock, holder, error);
        if (got == LockOutcome::taken && release) release_place_lock(lock);
        _exit(got == LockOutcome::taken ? 0 : got == LockOutcome::held && holder == std::to_string(expected_holder) ? 1 : 2);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlaceLock, OneHolderAtATimeAndTheHolderIsNamed) {
    ScratchDir dir;
    const std::string path = dir.file("scan.ckpt");
    PlaceLock lock;
    std::string holder;
    int error = 0;
    ASSERT_EQ(take_place_lock(path, lock, holder, error), LockOutcome::taken);
    EXPECT_EQ(lock.lock_path, dir.file(".scan.ckpt.lock"));
    EXPECT_EQ(outcome_in_child(path, getpid(), true), 1);
    // The same place by another spelling, and through a link.
    ASSERT_EQ(symlink("scan.ckpt", dir.file("link.ckpt").c_str()), 0);
    EXPECT_EQ(outcome_in_child(dir.path() + "/./link.ckpt", getpid(), true), 1);
    // Another place is free.
    EXPECT_EQ(outcome_in_child(dir.file("other.ckpt"), 0, true), 0);
    release_place_lock(lock);
    EXPECT_FALSE(dir.exists(".scan.ckpt.lock"));
    EXPECT_EQ(outcome_in_child(path, 0, true), 0);
    release_place_lock(lock);  // not held: nothing happens
}

TEST(PlaceLock, TheLockOfADeadProcessIsTakenOver) {
    ScratchDir dir;
    const std::string path = dir.file("scan.ckpt");
    // The child takes the lock and ends without giving it back.
    EXPECT_EQ(outcome_in_child(path, 0, false), 0);
    EXPECT_TRUE(dir.exists(".scan.ckpt.lock"));
    PlaceLock lock;
    std::string holder;
    int error = 0;
    EXPECT_EQ(take_place_lock(path, lock, holder, error), LockOutcome::taken);
    EXPECT_EQ(dir.read(".scan.ckpt.lock"), std::to_string(getpid()) + "\n");
    release_place_lock(lock);
}

TEST(PlaceLock, AFolderThatTakesNoFilesFails) {
    PlaceLock lock;
    std::string holder;
    int error = 0;
    EXPECT_EQ(take_place_lock("/nonexistent-folder/scan.ckpt", lock, holder, error), LockOutcome::failed);
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
