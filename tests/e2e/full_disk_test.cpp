// A results file on a file system that fills up while it is written: the run
// ends with one line and exit status 1, and the earlier results file is
// still there, byte for byte. Needs root to mount a small tmpfs; skipped with
// a message where that cannot be set up.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/end_to_end.h"

namespace {

class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : folder_(folder) {
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

// Every block of the file system taken, so that a new file gets none.
void fill(const ScratchDir& dir) { run_command("dd if=/dev/zero of='" + dir.file("small/filler") + "' bs=4096 2>/dev/null"); }

// The names in the small file system afterwards.
std::function<void(const RunOutcome&, const ScratchDir&)> small_holds(const std::string& listing) {
    return [listing](const RunOutcome&, const ScratchDir& dir) {
        EXPECT_EQ(run_command("ls -A '" + dir.file("small") + "'").console, listing);
    };
}

// The separating data set (two loci, four samples) gives a results file of a
// few hundred bytes.
TEST(FullDisk, AFailedResultsWriteLeavesTheEarlierFileAndExitsWithOne) {
    ScratchDir dir;
    ASSERT_EQ(run_command("mkdir '" + dir.file("small") + "'").exit_status, 0);
    SmallFileSystem small(dir.file("small"));
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    run_case(RunCase("the results file's file system is full")
                 .file("data.csv", SEPARATING)
                 .file("small/results.txt", EARLIER)
                 .prepared(fill)
                 .file("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile small/results.txt\n")
                 .exits(1)
                 .console_has("Post processing...\nCannot write the results file \"small/results.txt\": No space "
                              "left on device\n")
                 .console_lacks("The total time")
                 .leaves("small/results.txt", EARLIER)
                 .checked_also(small_holds("filler\nresults.txt\n")),
             dir);
}

// A checkpoint on a full disk: each failed save leaves the previous one (here
// none), the user hears of it once on standard error, and the scan goes on
// to its results.
TEST(FullDisk, ACheckpointThatCannotBeSavedLeavesTheScanGoingOn) {
    ScratchDir dir;
    ASSERT_EQ(run_command("mkdir '" + dir.file("small") + "'").exit_status, 0);
    SmallFileSystem small(dir.file("small"));
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    run_case(RunCase("the checkpoint's file system is full")
                 .prepared(fill)
                 .file("data.csv", SEPARATING)
                 .file("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile results.txt\ncheckpoint small/scan.ckpt\n")
                 // Once, then the closing summary.
                 .errors_starts("Cannot write the checkpoint \"small/scan.ckpt\": No space left on device\nPairs "
                                "scored: 1\n")
                 .file_has("results.txt", "The final results:")
                 .checked_also(small_holds("filler\n")),
             dir);
}

}  // namespace
