#include "base/atomic_output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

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
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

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
    ASSERT_EQ(symlink("target.txt", dir.file("link.txt").c_str()), 0);
    AtomicOutput output;
    ASSERT_TRUE(open_atomic_output(output, dir.file("link.txt"), "results file"));
    write_atomic_output(output, "new\n");
    ASSERT_TRUE(commit_atomic_output(output));
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("target.txt"), "new\n");
}

TEST(AtomicOutput, FailuresNameTheFileAndTheCause) {
    AtomicOutput full;
    ASSERT_TRUE(open_atomic_output(full, "/dev/full", "results file"));  // a device is written directly
    write_atomic_output(full, "x\n");
    EXPECT_FALSE(commit_atomic_output(full));
    EXPECT_EQ(full.error, "Cannot write the results file \"/dev/full\": No space left on device");

    AtomicOutput nowhere;
    EXPECT_FALSE(open_atomic_output(nowhere, "/nonexistent-folder/out.tsv", "TSV file"));
    EXPECT_EQ(nowhere.error, "Cannot write the TSV file \"/nonexistent-folder/out.tsv\": No such file or directory");
}

}  // namespace
