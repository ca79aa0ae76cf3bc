// A results file on a file system that fills up while it is written: the run
// ends with one line and exit status 1, and the earlier results file is
// still there, byte for byte. Needs root to mount a small tmpfs; skipped with
// a message where that cannot be set up.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "support/run_program.h"

namespace {

// Two loci, four samples: a results file of a few hundred bytes.
const std::string SEPARATING = "a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1\n";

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

TEST(FullDisk, AFailedResultsWriteLeavesTheEarlierFileAndExitsWithOne) {
    ScratchDir dir;
    ASSERT_EQ(run_command("mkdir '" + dir.file("small") + "'").exit_status, 0);
    SmallFileSystem small(dir.file("small"));
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    dir.write("data.csv", SEPARATING);
    dir.write("small/results.txt", "earlier results\n");
    // Every block of the file system taken, so that the new file gets none.
    run_command("dd if=/dev/zero of='" + dir.file("small/filler") + "' bs=4096 2>/dev/null");
    dir.write("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile small/results.txt\n");

    const ProgramRun run = run_in(dir.path(), EPIFRONT_BIN);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.console.find("Post processing...\nCannot write the results file \"small/results.txt\": No space left "
                               "on device\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("The total time"), std::string::npos) << run.console;
    EXPECT_EQ(dir.read("small/results.txt"), "earlier results\n");
    EXPECT_EQ(run_command("ls -A '" + dir.file("small") + "'").console, "filler\nresults.txt\n");
}

// A checkpoint on a full disk: each failed save leaves the previous one (here
// none), the user hears of it once on standard error, and the scan goes on
// to its results.
TEST(FullDisk, ACheckpointThatCannotBeSavedLeavesTheScanGoingOn) {
    ScratchDir dir;
    ASSERT_EQ(run_command("mkdir '" + dir.file("small") + "'").exit_status, 0);
    SmallFileSystem small(dir.file("small"));
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    run_command("dd if=/dev/zero of='" + dir.file("small/filler") + "' bs=4096 2>/dev/null");
    dir.write("data.csv", SEPARATING);
    dir.write("parameters.txt", "alpha 0.9\ninfile data.csv\noutfile results.txt\ncheckpoint small/scan.ckpt\n");
    std::string error_output;
    const ProgramRun run = run_in_apart(dir.path(), EPIFRONT_BIN, error_output);
    EXPECT_EQ(run.exit_status, 0) << run.console;
    // Once, then the closing summary.
    EXPECT_EQ(error_output.rfind("Cannot write the checkpoint \"small/scan.ckpt\": No space left on device\nPairs "
                                 "scored: 1\n",
                                 0),
              0u)
        << error_output;
    EXPECT_NE(dir.read("results.txt").find("The final results:"), std::string::npos);
    EXPECT_EQ(run_command("ls -A '" + dir.file("small") + "'").console, "filler\n");
}

}  // namespace
