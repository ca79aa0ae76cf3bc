/*
 * Runs the atomic output functions on real files in scratch folders. An output is opened and
 * written to a temporary, then either committed in one call or finished and placed in two steps,
 * the latter letting several outputs go into place together. The tests check the target before and
 * after each step, and list the folder to see that no temporary is left. Failure, interruption,
 * links, and the locks and process ids that tell live temporaries from stale ones have tests of
 * their own.
 */
#include "base/atomic_output.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <vector>

#include "support/failure_text.h"
#include "support/run_program.h"

namespace {

// Hidden names are listed too, so a leftover temporary, whose name starts with a dot, shows up.
// readdir promises no order, so callers that expect several names sort them first.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

TEST(AtomicOutput, EarlierFileStaysUntilCommitAndNoTemporaryIsLeft) {
    ScratchDir dir;
    dir.write("out.txt", "old\n");
    // Under the common umask 022 a new file gets at most 0644, so finding 0640 at the end shows
    // that the replaced file's mode was carried over.
    chmod(dir.file("out.txt").c_str(), 0640);
    AtomicOutput output;
    ASSERT_TRUE(open_atomic_output(output, dir.file("out.txt"), "results file"));
    ASSERT_TRUE(write_atomic_output(output, "new\n"));
    EXPECT_EQ(dir.read("out.txt"), "old\n");
    ASSERT_TRUE(commit_atomic_output(output));
    EXPECT_EQ(dir.read("out.txt"), "new\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"out.txt"});
    struct stat st;
    ASSERT_EQ(stat(dir.file("out.txt").c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Covers both starting points: a target that did not exist must not appear, and one that did must
// keep its content. The partial text may turn up in neither case.
TEST(AtomicOutput, AbandonedOutputLeavesTheFolderAsItWas) {
    ScratchDir dir;
    AtomicOutput fresh;
    ASSERT_TRUE(open_atomic_output(fresh, dir.file("new.txt"), "results file"));
    write_atomic_output(fresh, "partial");
    abandon_atomic_output(fresh);
    EXPECT_TRUE(folder_entries(dir.path()).empty());

    dir.write("old.txt", "kept\n");
    AtomicOutput replacing;
    ASSERT_TRUE(open_atomic_output(replacing, dir.file("old.txt"), "results file"));
    write_atomic_output(replacing, "partial");
    abandon_atomic_output(replacing);
    EXPECT_EQ(dir.read("old.txt"), "kept\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"old.txt"});
}

TEST(AtomicOutput, LinkKeepsPointingAtItsTarget) {
    ScratchDir dir;
    dir.write("target.txt", "old\n");
    // A relative link target is resolved from the link's own folder, not from the working
    // directory of the test.
    ASSERT_EQ(symlink("target.txt", dir.file("link.txt").c_str()), 0);
    AtomicOutput output;
    ASSERT_TRUE(open_atomic_output(output, dir.file("link.txt"), "results file"));
    write_atomic_output(output, "new\n");
    ASSERT_TRUE(commit_atomic_output(output));
    struct stat st;
    // lstat describes the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("target.txt"), "new\n");
}

TEST(AtomicOutput, FailuresNameTheFileAndTheCause) {
    AtomicOutput full;
    ASSERT_TRUE(open_atomic_output(full, "/dev/full", "results file"));  // a device is written directly
    // /dev/full refuses data with "No space left on device". The result is not checked here,
    // because the error may surface only when buffered data is flushed; the commit has to report
    // it in either case.
    write_atomic_output(full, "x\n");
    EXPECT_FALSE(commit_atomic_output(full));
    EXPECT_EQ(failure_message(full.failure), "Cannot write the results file \"/dev/full\": No space left on device");

    AtomicOutput nowhere;
    // The folder does not exist, so the failure already comes at opening, before anything is
    // written.
    EXPECT_FALSE(open_atomic_output(nowhere, "/nonexistent-folder/out.tsv", "TSV file"));
    EXPECT_EQ(failure_message(nowhere.failure), "Cannot write the TSV file \"/nonexistent-folder/out.tsv\": No such file or directory");
}

// Several outputs written whole first, then put in place together; a link
// to a file that does not exist yet creates that file.
TEST(AtomicOutput, FinishedOutputsArePlacedTogether) {
    ScratchDir dir;
    dir.write("a.txt", "old a\n");
    // The link dangles at this point: b.txt is created only by the placing.
    ASSERT_EQ(symlink("b.txt", dir.file("link-to-b").c_str()), 0);
    AtomicOutput a, b;
    ASSERT_TRUE(open_atomic_output(a, dir.file("a.txt"), "results file"));
    ASSERT_TRUE(open_atomic_output(b, dir.file("link-to-b"), "report file"));
    write_atomic_output(a, "new a\n");
    write_atomic_output(b, "new b\n");
    ASSERT_TRUE(finish_atomic_output(a));
    ASSERT_TRUE(finish_atomic_output(b));
    // Finishing must leave the targets alone: a.txt still has its old content and b.txt does not
    // exist yet.
    EXPECT_EQ(dir.read("a.txt"), "old a\n");
    EXPECT_FALSE(dir.exists("b.txt"));
    std::string error;
    ASSERT_TRUE(succeeded(place_atomic_outputs({&a, &b}), error)) << error;
    EXPECT_EQ(dir.read("a.txt"), "new a\n");
    EXPECT_EQ(dir.read("b.txt"), "new b\n");
    std::vector<std::string> names = folder_entries(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "link-to-b"}));
}

// A rename that fails after others succeeded gives the earlier files back:
// the results file its old content, an output that was not there before
// removed again, and nothing of the run left in the folder.
TEST(AtomicOutput, AFailedPlacingGivesTheEarlierFilesBack) {
    ScratchDir dir;
    dir.write("a.txt", "old a\n");
    AtomicOutput a, fresh, b;
    ASSERT_TRUE(open_atomic_output(a, dir.file("a.txt"), "results file"));
    ASSERT_TRUE(open_atomic_output(fresh, dir.file("fresh.tsv"), "tsv file"));
    ASSERT_TRUE(open_atomic_output(b, dir.file("b.html"), "report file"));
    // The output that will fail is listed last, so that the two before it are already in place and
    // have to be undone: `a` by restoring a file, `fresh` by removing one.
    for (AtomicOutput* output : {&a, &fresh, &b}) {
        write_atomic_output(*output, "new\n");
        ASSERT_TRUE(finish_atomic_output(*output));
    }
    // A folder where the last output goes: its rename fails.
    ASSERT_EQ(mkdir(dir.file("b.html").c_str(), 0755), 0);
    dir.write("b.html/inside", "x");
    const Failure failure = place_atomic_outputs({&a, &fresh, &b});
    ASSERT_TRUE(failure.has_value());
    // rfind from position 0 matches only at the start of the message, so this checks the prefix
    // and leaves the system's wording of the cause open.
    EXPECT_EQ(failure->message.rfind("Cannot write the report file", 0), 0u) << failure->message;
    EXPECT_EQ(dir.read("a.txt"), "old a\n");
    EXPECT_FALSE(dir.exists("fresh.tsv"));
    std::vector<std::string> names = folder_entries(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.html"}));
}

// A process that ends on an interrupt removes every temporary it holds.
TEST(AtomicOutput, AnInterruptedProcessRemovesItsTemporaries) {
    ScratchDir dir;
    dir.write("kept.txt", "earlier\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Two states are left for the cleanup: `one` is written but not finished, `two` is
        // finished but not placed.
        AtomicOutput one, two;
        const bool opened = open_atomic_output(one, dir.file("kept.txt"), "results file") &&
                            open_atomic_output(two, dir.file("new.txt"), "tsv file");
        write_atomic_output(one, "half");
        finish_atomic_output(two);
        remove_live_temporaries();
        // _exit runs no destructors or exit handlers, so the removal is the work of
        // remove_live_temporaries alone, and the child does not go on into the rest of the test
        // program. The exit status carries `opened` to the parent, which would not see an
        // assertion failing in the child.
        _exit(opened ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(dir.read("kept.txt"), "earlier\n");
}

// The temporaries of a process that no longer exists go; those of a live
// process, or locked by one (a process of another machine sharing the
// folder has a pid that means nothing here), and other files stay.
TEST(AtomicOutput, StaleTemporariesOfDeadProcessesAreRemoved) {
    ScratchDir dir;
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its pid still counts as
    // existing. Only after this call does the pid belong to no process.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // The parent process serves as a live owner that is not this process.
    const std::string d = std::to_string(dead), live = std::to_string(getppid());
    // A temporary is named after its target, the pid of its writer and a number: .r.txt.tmp-PID-N.
    const std::vector<std::string> stale = {".r.txt.tmp-" + d + "-0", ".r.txt.tmp-" + d + "-17"};
    // Each name misses one condition for removal: the target itself, a live pid, a lock, a pid
    // that is not a number, another target, and no number after the pid.
    const std::vector<std::string> kept = {"r.txt", ".r.txt.tmp-" + live + "-0", ".r.txt.tmp-" + d + "-locked",
                                           ".r.txt.tmp-x-0", ".other.txt.tmp-" + d + "-0", ".r.txt.tmp-" + d};
    for (const std::string& name : stale) dir.write(name, "partial");
    for (const std::string& name : kept) dir.write(name, "keep");
    // Renamed to the form of a stale temporary, number 9 of the dead process, so that only the
    // lock taken below protects it.
    ASSERT_EQ(rename(dir.file(".r.txt.tmp-" + d + "-locked").c_str(), dir.file(".r.txt.tmp-" + d + "-9").c_str()), 0);
    const int held = open(dir.file(".r.txt.tmp-" + d + "-9").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file description, so it also stands against another open
    // of the same file within this process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(remove_stale_temporaries(dir.file("r.txt")), 2);
    std::vector<std::string> expected = kept;
    std::replace(expected.begin(), expected.end(), std::string(".r.txt.tmp-" + d + "-locked"),
                 std::string(".r.txt.tmp-" + d + "-9"));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names = folder_entries(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    // Closing the descriptor releases the lock, so number 9 is now stale like the others.
    close(held);
    // Through a link, the target's temporaries are the ones.
    ASSERT_EQ(symlink("r.txt", dir.file("link.txt").c_str()), 0);
    dir.write(".r.txt.tmp-" + d + "-3", "partial");
    // The two are number 9, no longer locked, and number 3, just written.
    EXPECT_EQ(remove_stale_temporaries(dir.file("link.txt")), 2);
    EXPECT_FALSE(dir.exists(".r.txt.tmp-" + d + "-9"));
}

// A temporary that is being written is locked, so that no other run takes it
// for stale.
TEST(AtomicOutput, ATemporaryIsLockedWhileItIsWritten) {
    ScratchDir dir;
    AtomicOutput output;
    ASSERT_TRUE(open_atomic_output(output, dir.file("r.txt"), "results file"));
    // A separate open, so its lock requests compete with the one the output holds. The descriptor
    // stays on the same file when the temporary is renamed, which lets the last check below see
    // the lock released.
    const int other = open(output.temporary.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // LOCK_NB makes a refused request return at once; without it the test would wait for a lock
    // that it holds itself.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(finish_atomic_output(output));
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "finished, not yet in place";
    ASSERT_TRUE(place_atomic_output(output));
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

}  // namespace
