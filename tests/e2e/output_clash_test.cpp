// Every output path against every other and against the inputs, by what it
// will name: through links, ./, ../, absolute spellings and hard links,
// whether or not a file is there yet. A clash is refused before loading with
// one line naming both, exit status 1, and nothing in the folder touched.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

const std::string RUN = "alpha 0.05\ninfile data.csv\n";

// %d stands for the scratch folder's absolute path.
std::string in_folder(std::string text, const ScratchDir& d) {
    for (size_t at; (at = text.find("%d")) != std::string::npos;) text.replace(at, 2, d.path());
    return text;
}

// A case whose parameters.txt is `settings` after RUN, in a folder with sub/,
// the files of `existing` (holding EARLIER) and the links of `links` (name ->
// target; "hard:" before the target for a hard link), made in that order.
RunCase clash(const std::string& what, const std::string& settings, const std::string& line,
              const std::vector<std::pair<std::string, std::string>>& links = {},
              const std::vector<std::string>& existing = {}) {
    return RunCase(what)
        .file("data.csv", SEPARATING)
        .prepared([settings, links, existing](const ScratchDir& d) {
            d.write("parameters.txt", in_folder(RUN + settings, d));
            ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0);
            for (const std::string& name : existing) d.write(name, EARLIER);
            for (const auto& [name, target] : links) {
                if (target.rfind("hard:", 0) == 0) {
                    ASSERT_EQ(::link(d.file(target.substr(5)).c_str(), d.file(name).c_str()), 0) << name;
                } else {
                    ASSERT_EQ(::symlink(target.c_str(), d.file(name).c_str()), 0) << name;
                }
            }
        })
        .exits(1)
        .console_lacks(READING)
        .keeps_folder()
        .checked_also([line](const RunOutcome& run, const ScratchDir& d) {
            const std::string expected = "\n" + in_folder(line, d) + "\n";
            EXPECT_TRUE(run.console.size() >= expected.size() &&
                        run.console.compare(run.console.size() - expected.size(), expected.size(), expected) == 0)
                << run.console;
        });
}

TEST(OutputClash, EveryOutputAgainstEveryOtherAndTheInputsByWhatItWillName) {
    run_cases({
        // Outputs that do not exist yet, spelt apart.
        clash("report ./r.txt beside outfile r.txt", "outfile r.txt\nreport ./r.txt\n",
              "The report file \"./r.txt\" is the results file \"r.txt\""),
        clash("tsv by its absolute path", "outfile r.txt\ntsv %d/r.txt\n",
              "The tsv file \"%d/r.txt\" is the results file \"r.txt\""),
        clash("report a link to the results file, which is not there yet", "outfile r.txt\nreport r.html\n",
              "The report file \"r.html\" is the results file \"r.txt\"", {{"r.html", "r.txt"}}),
        clash("report through ../ against the tsv", "outfile r.txt\ntsv t.tsv\nreport sub/../t.tsv\n",
              "The report file \"sub/../t.tsv\" is the tsv file \"t.tsv\""),
        clash("report a link through a linked folder to the tsv", "outfile r.txt\ntsv sub/t.tsv\nreport here/sub/t.tsv\n",
              "The report file \"here/sub/t.tsv\" is the tsv file \"sub/t.tsv\"", {{"here", "."}}),
        clash("report the checkpoint, which the end of the run removes",
              "outfile r.txt\ncheckpoint c.ckpt\nreport ./sub/../c.ckpt\n",
              "The report file \"./sub/../c.ckpt\" is the checkpoint \"c.ckpt\""),
        clash("checkpoint a link to the tsv", "outfile r.txt\ntsv t.tsv\ncheckpoint c.ckpt\n",
              "The checkpoint \"c.ckpt\" is the tsv file \"t.tsv\"", {{"c.ckpt", "t.tsv"}}),
        // Outputs that exist, by a hard link.
        clash("tsv a hard link of the results file", "outfile r.txt\ntsv h.txt\n",
              "The tsv file \"h.txt\" is the results file \"r.txt\"", {{"h.txt", "hard:r.txt"}}, {"r.txt"}),
        // The inputs.
        clash("tsv parameters.txt", "outfile r.txt\ntsv parameters.txt\n",
              "The tsv file \"parameters.txt\" is the settings file \"parameters.txt\""),
        clash("report ./parameters.txt", "outfile r.txt\nreport ./parameters.txt\n",
              "The report file \"./parameters.txt\" is the settings file \"parameters.txt\""),
        clash("results file parameters.txt by its absolute path", "outfile %d/parameters.txt\n",
              "The results file \"%d/parameters.txt\" is the settings file \"parameters.txt\""),
        clash("tsv a link to the data file", "outfile r.txt\ntsv t.tsv\n",
              "The tsv file \"t.tsv\" is the data file \"data.csv\"", {{"t.tsv", "data.csv"}}),
        clash("checkpoint the data file through a linked folder", "outfile r.txt\ncheckpoint here/data.csv\n",
              "The checkpoint \"here/data.csv\" is the data file \"data.csv\"", {{"here", "."}}),
        clash("results file a hard link of the data file", "outfile copy.csv\n",
              "The results file \"copy.csv\" is the data file \"data.csv\"", {{"copy.csv", "hard:data.csv"}}),
    });
}

// A parameter file named on the command line is the settings file then.
TEST(OutputClash, TheParameterFileOfTheCommandLineIsNoOutput) {
    run_cases({
        RunCase("tsv the --params file by another spelling")
            .file("data.csv", SEPARATING)
            .file("my.params", RUN + "outfile r.txt\ntsv ./sub/../my.params\n")
            .prepared([](const ScratchDir& d) { ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0); })
            .arguments("--params my.params")
            .exits(1)
            .console_ends("The tsv file \"./sub/../my.params\" is the settings file \"my.params\"\n")
            .keeps_folder(),
    });
}

// Different places are no clash, however alike their names: the run ends
// and writes each.
TEST(OutputClash, AlikeNamesInDifferentPlacesAreNoClash) {
    run_cases({
        RunCase("outputs in a folder and beside it")
            .file("data.csv", SEPARATING)
            .file("parameters.txt", RUN + "outfile r.txt\ntsv sub/r.txt\nreport r.txt.html\n")
            .prepared([](const ScratchDir& d) { ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0); })
            .leaves("r.txt", SEPARATING_RESULTS)
            .file_starts("sub/r.txt", "locus1\tlocus2\t")
            .file_starts("r.txt.html", "<!DOCTYPE html>"),
    });
}

}  // namespace

namespace {

// All outputs or none: a run that cannot write one of its files replaces
// none of them and leaves no temporary behind.
TEST(OutputsInPlace, AFailedOutputReplacesNoneOfThem) {
    const auto outputs = [](const std::string& what, const std::string& failing_setting, const std::string& line) {
        return RunCase(what)
            .file("data.csv", SEPARATING)
            .file("parameters.txt", RUN + "outfile results.txt\ntsv t.tsv\nreport r.html\n" + failing_setting)
            .file("results.txt", EARLIER)
            .file("t.tsv", "earlier table\n")
            .file("r.html", "earlier page\n")
            .exits(1)
            .console_ends("Post processing...\n" + line + "; no output was replaced\n")
            .keeps_folder();
    };
    run_cases({
        outputs("the report on a full disk", "report /dev/full\n",
                "Cannot write the report file \"/dev/full\": No space left on device"),
        outputs("the tsv on a full disk", "tsv /dev/full\n",
                "Cannot write the tsv file \"/dev/full\": No space left on device"),
    });
}

}  // namespace
