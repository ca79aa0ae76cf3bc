// The log's copy of the console: the same bytes on the console, the log in
// the order of writing across both streams, each line in the file once it
// ends, and the text held from before the file was opened.

#include "run/console/console_copy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <thread>

#include "support/run_program.h"
#include "support/failure_text.h"

namespace {

// std::cout and std::cerr sent to string streams for the length of a test,
// so that what the console would have got can be read back.
struct CapturedConsole {
    std::ostringstream out, err;
    std::streambuf* old_out;
    std::streambuf* old_err;
    CapturedConsole() : old_out(std::cout.rdbuf(out.rdbuf())), old_err(std::cerr.rdbuf(err.rdbuf())) {}
    ~CapturedConsole() {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
    }
};

TEST(RunLog, HoldsBothStreamsInTheOrderWrittenAfterItsHead) {
    ScratchDir dir;
    CapturedConsole console;
    begin_console_copy();
    std::cout << "before the file" << std::endl;
    std::cerr << "a note\n";
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), "HEAD\n"), error)) << error;
    std::cout << "out " << 1 << '\n' << std::flush;
    std::cerr << "err " << 2.5 << std::endl;
    std::cout.put('x');
    std::cout << std::endl;
    end_console_copy();
    EXPECT_EQ(console.out.str(), "before the file\nout 1\nx\n");
    EXPECT_EQ(console.err.str(), "a note\nerr 2.5\n");
    // Never put in place: the log is where it was written.
    EXPECT_EQ(dir.read("run.log.part"), "HEAD\nbefore the file\na note\nout 1\nerr 2.5\nx\n");
    EXPECT_FALSE(dir.exists("run.log"));
    // Put back: nothing more reaches the log.
    std::cout << "after" << std::endl;
    EXPECT_EQ(dir.read("run.log.part"), "HEAD\nbefore the file\na note\nout 1\nerr 2.5\nx\n");
}

TEST(RunLog, EachLineIsInTheFileOnceItEndsAndThePartialLastLineAtTheEnd) {
    ScratchDir dir;
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), ""), error)) << error;
    std::cout << "first line\nhalf";
    // What a crash at this moment would leave.
    EXPECT_EQ(dir.read("run.log.part"), "first line\n");
    copy_to_run_log("written beside the streams\n");
    EXPECT_EQ(dir.read("run.log.part"), "first line\nhalfwritten beside the streams\n");
    std::cout << " more";
    end_console_copy();
    EXPECT_EQ(dir.read("run.log.part"), "first line\nhalfwritten beside the streams\n more");
}

TEST(RunLog, ForgottenCopyWritesNothingAndLeavesTheConsoleAsItWas) {
    CapturedConsole console;
    begin_console_copy();
    std::cout << "one" << std::endl;
    forget_console_copy();
    std::cerr << "two" << std::endl;
    copy_to_run_log("three\n");
    end_console_copy();
    EXPECT_EQ(console.out.str(), "one\n");
    EXPECT_EQ(console.err.str(), "two\n");
}

TEST(RunLog, AnUncreatableFileIsOneLineNamingIt) {
    ScratchDir dir;
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    EXPECT_FALSE(succeeded(open_run_log(dir.file("no/such/folder/run.log"), ""), error));
    EXPECT_NE(error.find("\"" + dir.file("no/such/folder/run.log") + "\""), std::string::npos) << error;
    std::cout << "the run goes on" << std::endl;
    end_console_copy();
    EXPECT_EQ(console.out.str(), "the run goes on\n");
}

TEST(RunLog, LinesFromAnotherThreadAreWholeInTheFile) {
    ScratchDir dir;
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), ""), error)) << error;
    std::thread other([] {
        for (int i = 0; i < 200; ++i) copy_to_run_log("beside " + std::to_string(i) + "\n");
    });
    for (int i = 0; i < 200; ++i) std::cout << ("line " + std::to_string(i) + "\n");
    other.join();
    end_console_copy();
    std::istringstream log(dir.read("run.log.part"));
    int beside = 0, lines = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("beside ", 0) == 0) EXPECT_EQ(line, "beside " + std::to_string(beside++));
        else EXPECT_EQ(line, "line " + std::to_string(lines++));
    }
    EXPECT_EQ(beside, 200);
    EXPECT_EQ(lines, 200);
}

// The log is an output like the others: written at its .part, put in place
// with the rest, and left at its .part, the earlier log untouched, when the
// run's outputs are dropped.
TEST(RunLog, IsPutInPlaceWithTheOutputsAndLinesAfterThatFollowIt) {
    ScratchDir dir;
    dir.write("run.log", "earlier log\n");
    ASSERT_EQ(::chmod(dir.file("run.log").c_str(), 0640), 0);
    // What a killed run left is no part of this one's.
    dir.write("run.log.part", "a killed run's log\n");
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), "HEAD\n"), error)) << error;
    std::cout << "scanned" << std::endl;
    EXPECT_EQ(dir.read("run.log"), "earlier log\n");
    EXPECT_EQ(dir.read("run.log.part"), "HEAD\nscanned\n");
    AtomicOutput placed;
    ASSERT_TRUE(succeeded(finish_run_log(placed), error)) << error;
    std::vector<AtomicOutput*> outputs{&placed};
    ASSERT_TRUE(succeeded(place_atomic_outputs(outputs), error)) << error;
    EXPECT_FALSE(dir.exists("run.log.part"));
    std::cout << "the total time" << std::endl;
    end_console_copy();
    EXPECT_EQ(dir.read("run.log"), "HEAD\nscanned\nthe total time\n");
    struct stat st;
    ASSERT_EQ(::stat(dir.file("run.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the earlier log's permissions";
}

TEST(RunLog, DroppedWithTheOutputsItStaysAtItsPartAndTheEarlierLogIsKept) {
    ScratchDir dir;
    dir.write("run.log", "earlier log\n");
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), "HEAD\n"), error)) << error;
    std::cout << "Cannot write the results file" << std::endl;
    AtomicOutput placed;
    ASSERT_TRUE(succeeded(finish_run_log(placed), error)) << error;
    abandon_atomic_output(placed);
    end_console_copy();
    EXPECT_EQ(dir.read("run.log"), "earlier log\n");
    EXPECT_EQ(dir.read("run.log.part"), "HEAD\nCannot write the results file\n");
}

TEST(RunLog, ALogThatCannotBeWrittenFailsAsItOpensNamingIt) {
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    EXPECT_FALSE(succeeded(open_run_log("/dev/full", "HEAD\n"), error));
    EXPECT_EQ(error, "Cannot write the log file \"/dev/full\": No space left on device");
    end_console_copy();
}

// A line lost on the way (a full disk, a file size limit) fails the log when
// it is made sure of, with the outputs, and is said once.
TEST(RunLog, ALineThatCannotBeWrittenFailsTheLogWhenItIsFinished) {
    ScratchDir dir;
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), "HEAD\n"), error)) << error;
    // No file of this process may grow past its first bytes for a moment:
    // the next line fails as on a full disk.
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    struct rlimit limit {}, small {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    small = limit;
    small.rlim_cur = 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::cout << "a line too many" << std::endl;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &before, nullptr), 0);
    std::cout << "later lines are not tried" << std::endl;
    AtomicOutput placed;
    EXPECT_FALSE(succeeded(finish_run_log(placed), error));
    EXPECT_EQ(error, "Cannot write the log file \"" + dir.file("run.log") + "\": File too large");
    end_console_copy();
    EXPECT_EQ(console.err.str(), "") << "the run's failure said it already";
    EXPECT_EQ(dir.read("run.log.part"), "HEAD\n");
    EXPECT_FALSE(dir.exists("run.log"));
}

TEST(RunLog, TextForTheConsoleOnlyReachesTheConsoleInItsOrder) {
    ScratchDir dir;
    CapturedConsole console;
    begin_console_copy();
    std::string error;
    ASSERT_TRUE(succeeded(open_run_log(dir.file("run.log"), ""), error)) << error;
    std::cout << "before" << std::endl;
    print_to_console_only("50th/ 120 combinations;\n");
    std::cout << "after" << std::endl;
    end_console_copy();
    EXPECT_EQ(console.out.str(), "before\n50th/ 120 combinations;\nafter\n");
    EXPECT_EQ(dir.read("run.log.part"), "before\nafter\n");
}

}  // namespace
