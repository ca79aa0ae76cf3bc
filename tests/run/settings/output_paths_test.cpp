#include "run/settings/output_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "support/failure_text.h"
#include "support/run_program.h"

namespace {

// Each output path that cannot be used, with the one line that says why;
// every path is in a scratch folder that holds data.csv and a folder sub.
TEST(OutputPaths, EachProblemIsNamedInOneLine) {
    ScratchDir dir;
    dir.write("data.csv", "a,b,class\n0,1,0\n");
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    const std::string d = dir.path() + "/";
    const struct {
        const char* outfile;
        const char* tsv;
        const char* report;
        const char* checkpoint;
        std::string expected;  // "" when every path can be used
    } cases[] = {
        {"r.txt", "", "", "", ""},
        {"r.txt", "r.tsv", "r.html", "c.ckpt", ""},
        {"", "", "", "", "Cannot write the results file \"\""},
        {"none/r.txt", "", "", "", "Cannot write the results file \"" + d + "none/r.txt\""},
        {"data.csv", "", "", "", "The results file \"" + d + "data.csv\" is the data file \"" + d + "data.csv\""},
        {"r.txt", "r.txt", "", "", "The tsv file \"" + d + "r.txt\" is the results file \"" + d + "r.txt\""},
        {"r.txt", "none/t.tsv", "", "", "Cannot write the tsv file \"" + d + "none/t.tsv\""},
        {"r.txt", "t.tsv", "t.tsv", "", "The report file \"" + d + "t.tsv\" is the tsv file \"" + d + "t.tsv\""},
        {"r.txt", "", "c.ckpt", "c.ckpt", "The report file \"" + d + "c.ckpt\" is the checkpoint \"" + d + "c.ckpt\""},
        {"r.txt", "", "r.txt", "", "The report file \"" + d + "r.txt\" is the results file \"" + d + "r.txt\""},
        {"r.txt", "", "", "r.txt", "The checkpoint \"" + d + "r.txt\" is the results file \"" + d + "r.txt\""},
        {"r.txt", "t.tsv", "", "t.tsv", "The checkpoint \"" + d + "t.tsv\" is the tsv file \"" + d + "t.tsv\""},
        {"r.txt", "", "", "sub", "Cannot use the checkpoint \"" + d + "sub\": it is a folder"},
        {"r.txt", "", "", "data.csv", "The checkpoint \"" + d + "data.csv\" is the data file \"" + d + "data.csv\""},
        {"r.txt", "", "", "none/c.ckpt", "Cannot write the checkpoint \"" + d + "none/c.ckpt\": No such file or directory"},
    };
    for (const auto& c : cases) {
        Parameters settings;
        const auto in_dir = [&](const char* name) { return *name ? d + name : std::string(); };
        settings.outfile = in_dir(c.outfile);
        settings.tsv = in_dir(c.tsv);
        settings.report = in_dir(c.report);
        settings.checkpoint = in_dir(c.checkpoint);
        const Failure outcome = check_output_paths(settings, {d + "data.csv"});
        EXPECT_EQ(outcome ? outcome->message : std::string(), c.expected)
            << c.outfile << " " << c.tsv << " " << c.report << " " << c.checkpoint;
        if (outcome) {
            EXPECT_EQ(exit_status(outcome->kind), 1);
        }
    }
}

// A run with arguments hears which folder is missing; an output in a
// folder that exists but takes no file does not get that reason.
TEST(OutputPaths, AMissingFolderIsNamedWhenAsked) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    const std::string d = dir.path() + "/";
    Parameters settings;
    settings.outfile = d + "none/deeper/r.txt";
    EXPECT_EQ(failure_message(check_output_paths(settings, {}, "", true)),
              "Cannot write the results file \"" + d + "none/deeper/r.txt\": the folder \"" + d +
                  "none/deeper\" does not exist");
    EXPECT_EQ(failure_message(check_output_paths(settings, {}, "", false)),
              "Cannot write the results file \"" + d + "none/deeper/r.txt\"");
    settings.outfile = d + "r.txt";
    settings.tsv = d + "none/t.tsv";
    EXPECT_EQ(failure_message(check_output_paths(settings, {}, "", true)),
              "Cannot write the tsv file \"" + d + "none/t.tsv\": the folder \"" + d + "none\" does not exist");
    // A folder where the file would be: no folder is missing.
    settings.tsv = d + "sub";
    EXPECT_EQ(failure_message(check_output_paths(settings, {}, "", true)), "Cannot write the tsv file \"" + d + "sub\"");
}

// Every pair of outputs is checked exactly once, by the one that lists the
// other, and only outputs of the table are listed.
TEST(OutputPaths, EachPairOfOutputsIsCheckedExactlyOnce) {
    const std::vector<OutputFile>& outputs = output_files();
    const auto lists = [](const OutputFile& output, const char* label) {
        int count = 0;
        for (const char* other : output.not_the_same_as) count += std::strcmp(other, label) == 0;
        return count;
    };
    size_t listed = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        listed += outputs[i].not_the_same_as.size();
        for (size_t j = i + 1; j < outputs.size(); ++j)
            EXPECT_EQ(lists(outputs[i], outputs[j].label) + lists(outputs[j], outputs[i].label), 1)
                << outputs[i].label << " and " << outputs[j].label;
    }
    EXPECT_EQ(listed, outputs.size() * (outputs.size() - 1) / 2);
}

}  // namespace
