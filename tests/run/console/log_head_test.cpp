// The log's head: the command line as a shell would take it back, and the
// settings block between its heading and the blank line.

#include "run/console/log_head.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/run_program.h"

namespace {

TEST(LogHead, ShellWordsComeBackAsTheSameWordsThroughTheShell) {
    const std::vector<std::string> words = {"epifront", "--out", "my run", "--infile", "it's.csv", "", "a\"b",
                                            "$HOME", "--alpha", "0.05", "x;y", "tab\there"};
    const std::string typed = shell_words(words);
    EXPECT_EQ(typed.rfind("epifront --out 'my run' --infile 'it'\\''s.csv' '' ", 0), 0u) << typed;
    // The shell's own reading of the text, one word a line.
    const ProgramRun echoed = run_command("for w in " + typed.substr(9) + "; do printf '%s\\n' \"$w\"; done");
    std::string expected;
    for (size_t i = 1; i < words.size(); ++i) expected += words[i] + "\n";
    EXPECT_EQ(echoed.console, expected);
}

TEST(LogHead, SettingsSitBetweenTheirHeadingAndABlankLine) {
    LogHead head;
    head.program = "epifront 9.9 (commit c)";
    head.command_line = {"epifront", "--alpha", "0.05"};
    head.folder = "/data/study";
    head.start_time = "2026-01-02 03:04:05 UTC";
    head.settings = {"alpha 0.05", "# maf: not set"};
    EXPECT_EQ(log_head_text(head),
              "epifront 9.9 (commit c)\nCommand line: epifront --alpha 0.05\nFolder: /data/study\n"
              "Start time: 2026-01-02 03:04:05 UTC\nSettings in force:\nalpha 0.05\n# maf: not set\n\n");
}

}  // namespace
