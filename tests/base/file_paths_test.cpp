// What a path will name: every spelling of one place comes to one identity,
// whether or not a file is there yet, and different places stay apart.

#include "base/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

// A folder with real/ and a link to it, a file, a hard link to it, and links
// to files that do not exist yet.
struct Places {
    ScratchDir dir;
    Places() {
        ::mkdir(dir.file("real").c_str(), 0755);
        ::mkdir(dir.file("real/sub").c_str(), 0755);
        EXPECT_EQ(::symlink("real", dir.file("linked").c_str()), 0);
        dir.write("real/r.txt", "results\n");
        EXPECT_EQ(::link(dir.file("real/r.txt").c_str(), dir.file("real/hard.txt").c_str()), 0);
        EXPECT_EQ(::symlink("new.txt", dir.file("real/to-new.html").c_str()), 0);
        EXPECT_EQ(::symlink("to-new.html", dir.file("real/chain.html").c_str()), 0);
        EXPECT_EQ(::symlink("../new.txt", dir.file("real/sub/up.html").c_str()), 0);
        EXPECT_EQ(::symlink(dir.file("real/new.txt").c_str(), dir.file("absolute.html").c_str()), 0);
    }
    // %d stands for the scratch folder.
    std::string path(std::string spelling) const {
        const size_t at = spelling.find("%d");
        if (at != std::string::npos) spelling.replace(at, 2, dir.path());
        return spelling;
    }
};

TEST(FilePaths, EverySpellingOfAPlaceIsThatPlace) {
    Places places;
    // The tests run the checks from inside real/, as a run does from its
    // working directory.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(places.dir.file("real").c_str()), 0);
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        // A file that exists.
        {"r.txt", "./r.txt", true},
        {"r.txt", "%d/real/r.txt", true},
        {"r.txt", "sub/../r.txt", true},
        {"r.txt", "%d/linked/r.txt", true},
        {"r.txt", "hard.txt", true},
        {"r.txt", "../linked/./sub/../hard.txt", true},
        // A file that does not exist yet, and links that lead to it.
        {"new.txt", "./new.txt", true},
        {"new.txt", "%d/linked/new.txt", true},
        {"new.txt", "to-new.html", true},
        {"new.txt", "chain.html", true},
        {"new.txt", "sub/up.html", true},
        {"new.txt", "../absolute.html", true},
        {"to-new.html", "%d/linked/chain.html", true},
        // Different places.
        {"r.txt", "new.txt", false},
        {"r.txt", "R.txt", false},
        {"new.txt", "new.txt.tmp", false},
        {"new.txt", "sub/new.txt", false},
        {"r.txt", "sub/up.html", false},
        {"missing/x.txt", "x.txt", false},
        // The same spelling in a folder that is not there is the same path.
        {"missing/x.txt", "missing/x.txt", true},
        {"", "", false},
        // A folder is itself.
        {"sub", "./sub/", true},
        {"sub/", "sub/..", false},
        {".", "%d/linked", true},
    };
    for (const auto& c : cases) {
        const std::string a = places.path(c.a), b = places.path(c.b);
        EXPECT_EQ(same_place(a, b), c.same) << a << " and " << b;
        EXPECT_EQ(same_place(b, a), c.same) << b << " and " << a;
    }
    ASSERT_EQ(::chdir(previous), 0);
}

TEST(FilePaths, ALinkIsReplacedThroughToItsTarget) {
    Places places;
    EXPECT_EQ(replacement_target(places.dir.file("real/chain.html")), places.dir.file("real/new.txt"));
    EXPECT_EQ(replacement_target(places.dir.file("real/sub/up.html")), places.dir.file("real/sub/../new.txt"));
    EXPECT_EQ(replacement_target(places.dir.file("real/r.txt")), places.dir.file("real/r.txt"));
    // A loop of links ends after 40 hops, at a link.
    ASSERT_EQ(::symlink("loop-b", places.dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", places.dir.file("loop-b").c_str()), 0);
    const std::string end = replacement_target(places.dir.file("loop-a"));
    EXPECT_TRUE(end == places.dir.file("loop-a") || end == places.dir.file("loop-b")) << end;
}

}  // namespace
