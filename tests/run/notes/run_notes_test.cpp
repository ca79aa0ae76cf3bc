// The notes on likely mistakes at the edges of what they flag: each case
// gives the settings or data and how many notes it must produce (the exact
// texts are checked through the real program in tests/e2e).
#include "run/notes/run_notes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run/settings/usage.h"

namespace {

// Rows run against an in-memory file list, so no disk is touched, and just the number of notes is
// compared: rewording a note passes here, while an extra or lost note fails under the row's name.
TEST(SettingsNotes, FlagOnlyWhatIsLikelyAMistake) {
    // infile_line and outfile_line say whether the key's line was present, apart from its value:
    // an empty infile with its line present expects no note, the same empty infile without the
    // line expects one.
    struct Case {
        const char* what;
        double alpha;
        std::string infile, outfile, tsv;
        bool infile_line, outfile_line;
        size_t notes;
    };
    // Notes add up independently: three paths starting with = give 3, two absent lines give 2. The
    // = counts at the start of a path, so "a=b.csv" passes, and alpha 1.0 is still within bounds
    // while 1.0000001 is not.
    const Case cases[] = {
        {"ordinary", 0.05, "data.csv", "r.txt", "", true, true, 0},
        {"alpha exactly 1", 1.0, "data.csv", "r.txt", "", true, true, 0},
        {"alpha just above 1", 1.0000001, "data.csv", "r.txt", "", true, true, 1},
        {"alpha 5", 5.0, "data.csv", "r.txt", "", true, true, 1},
        {"= inside a path", 0.05, "a=b.csv", "r=1.txt", "t=.tsv", true, true, 0},
        {"outfile =", 0.05, "data.csv", "=", "", true, true, 1},
        {"all three start with =", 0.05, "=d.csv", "=r.txt", "=t.tsv", true, true, 3},
        {"empty value on a key line", 0.05, "", "", "", true, true, 0},
        {"no infile line", 0.05, "", "r.txt", "", false, true, 1},
        {"neither line", 0.05, "", "", "", false, false, 2},
        {"a fileset's .bed", 0.05, "study.bed", "r.txt", "", true, true, 0},
        {"a fileset's .bim", 0.05, "study.bim", "r.txt", "", true, true, 1},
        {"a fileset's .fam", 0.05, "study.fam", "r.txt", "", true, true, 1},
        {"stem of an existing .bed", 0.05, "study", "r.txt", "", true, true, 1},
        {"stem without a .bed", 0.05, "other", "r.txt", "", true, true, 0},
    };
    // The stem rows depend on this set: "study" is flagged because "study.bed" is in it, while
    // "other" has no such entry and passes.
    const std::set<std::string> existing = {"study.bed", "study.bim", "study.fam"};
    const auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    for (const Case& c : cases) {
        Parameters params;
        params.alpha = c.alpha;
        params.infile = c.infile;
        params.outfile = c.outfile;
        params.tsv = c.tsv;
        ParameterFileContent facts;
        facts.opened = true;
        facts.infile_line = c.infile_line;
        facts.outfile_line = c.outfile_line;
        EXPECT_EQ(settings_notes(params, facts, exists).size(), c.notes) << c.what;
    }
    // The interaction screen's level is read like alpha: above 1, or 0 (no
    // pair can pass), it has a note.
    for (const auto& [level, notes] : std::vector<std::pair<double, size_t>>{{0.05, 0}, {1.0, 0}, {5.0, 1}, {0.0, 1}}) {
        // The remaining settings are the ordinary ones from the table above, so a note counted
        // here can come from interaction_alpha alone.
        Parameters params;
        params.alpha = 0.05;
        params.infile = "data.csv";
        params.outfile = "r.txt";
        params.interaction_alpha = level;
        ParameterFileContent facts;
        facts.opened = facts.infile_line = facts.outfile_line = true;
        EXPECT_EQ(settings_notes(params, facts, exists).size(), notes) << "interaction_alpha " << level;
    }
    // A parameter file that cannot be read has its own message already.
    Parameters params;
    // An opened file with neither line gave two notes above; with this default content the list
    // must be empty instead.
    EXPECT_TRUE(settings_notes(params, ParameterFileContent{}, exists).empty());

    // The report's path is read like the others.
    ParameterFileContent facts;
    facts.opened = facts.infile_line = facts.outfile_line = true;
    for (const auto& report : {std::make_pair("report.html", 0u), std::make_pair("a=b.html", 0u),
                               std::make_pair("=", 1u)}) {
        // alpha keeps its default here and the first two rows still expect zero, so settings_notes
        // must stay silent about an alpha nobody set; unset_alpha_notes covers that.
        Parameters with_report;
        with_report.infile = "data.csv";
        with_report.outfile = "r.txt";
        with_report.report = report.first;
        EXPECT_EQ(settings_notes(with_report, facts, exists).size(), report.second) << report.first;
    }
}

TEST(DataNotes, AnEmptyClassIsFlaggedOnlyWhenThereAreSamples) {
    struct Case {
        int samples, controls, cases;
        size_t notes;
    };
    // Controls and cases sum to the samples in each row. With 0 samples both classes are empty yet
    // nothing is flagged; a single sample necessarily leaves one class empty and gets one note.
    const Case cases[] = {{0, 0, 0, 0}, {4, 2, 2, 0}, {4, 0, 4, 1}, {4, 4, 0, 1}, {1, 1, 0, 1}};
    for (const Case& c : cases) {
        GenotypeData data;
        data.sample_count = c.samples;
        data.locus_count = 1;
        data.locus_names = {"a", "sex"};
        data.class_totals[0] = c.controls;
        data.class_totals[1] = c.cases;
        EXPECT_EQ(data_notes(data, "d.csv", TrailingTextFields{}).size(), c.notes) << c.samples << " " << c.controls;
    }
}

TEST(CommandLine, HelpWinsThenVersionAndEverythingElseRuns) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLineAction action;
    };
    // Help beats version whatever their order, and spellings match exactly, so "-help" and
    // "--HELP" run. A flag that takes a value swallows the next argument: after "--out", "-h" is a
    // value, but after "--out x" it asks for help, as it does after "--html", which takes none.
    const Case cases[] = {
        {{}, CommandLineAction::run},
        {{"--help"}, CommandLineAction::help},
        {{"-h"}, CommandLineAction::help},
        {{"--version"}, CommandLineAction::version},
        {{"--version", "-h"}, CommandLineAction::help},
        {{"x", "--version"}, CommandLineAction::version},
        {{"-help"}, CommandLineAction::run},
        {{"--HELP"}, CommandLineAction::run},
        {{"parameters.txt"}, CommandLineAction::run},
        // The value of a flag, which the command line reader judges.
        {{"--out", "-h"}, CommandLineAction::run},
        {{"--out", "--help"}, CommandLineAction::run},
        {{"--html", "-h"}, CommandLineAction::help},
        {{"--out", "x", "-h"}, CommandLineAction::help},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command_line_action(c.arguments), c.action) << testing::PrintToString(c.arguments);
    }
}

}  // namespace

namespace {

// The note on an alpha that nothing set, in the words of the run.
TEST(UnsetAlphaNotes, OnlyWhenNothingSetAlphaAndInTheRunsWords) {
    Parameters params;
    SettingPlaces method;
    EXPECT_TRUE(unset_alpha_notes(params, method).empty()) << "no parameters.txt: its line says so";
    method.file = "parameters.txt";
    const std::vector<std::string> by_method = unset_alpha_notes(params, method);
    // Stops the test here on a wrong count, since the lines below index element 0.
    ASSERT_EQ(by_method.size(), 1u);
    EXPECT_NE(by_method[0].find("nothing is screened"), std::string::npos) << by_method[0];
    EXPECT_NE(by_method[0].find("add the line \"alpha 0.05\" to parameters.txt"), std::string::npos) << by_method[0];
    SettingPlaces flags;
    // method_run picks the remedy: the note now proposes a flag rather than a line for the
    // parameter file.
    flags.method_run = false;
    const std::vector<std::string> by_flags = unset_alpha_notes(params, flags);
    ASSERT_EQ(by_flags.size(), 1u);
    EXPECT_NE(by_flags[0].find("add --alpha 0.05"), std::string::npos) << by_flags[0];
    // alpha 0 written out is what was asked for.
    flags.last_set["alpha"] = SettingPlace{"", 0, "--alpha"};
    // params.alpha is unchanged since the call that gave a note; the last_set entry alone silences
    // it, so the decision rests on where alpha was set and not on its value.
    EXPECT_TRUE(unset_alpha_notes(params, flags).empty());
    method.last_set["alpha"] = SettingPlace{"parameters.txt", 1, ""};
    params.alpha = 0.05;
    EXPECT_TRUE(unset_alpha_notes(params, method).empty());
}

}  // namespace
