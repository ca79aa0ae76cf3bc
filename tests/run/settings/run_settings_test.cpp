// Every row of the settings table is a flag, read as its line is read; the
// parameter file and the flags meet in one order; the settings block of the
// log reads back as the same settings.

#include "run/settings/run_settings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <variant>

#include "run/settings/settings_table.h"
#include "support/run_program.h"

namespace {

// Values of each kind that the line rules read in telling ways: a sign and
// a point skipped, an exponent, text after the number; a quoted path.
std::vector<std::string> sample_values(const SettingRow& row) {
    if (std::holds_alternative<std::string Parameters::*>(row.field)) return {"x.txt", "\"q.txt", "drop", ""};
    return {"3", "0.25", "-0.5", "1e-3x", "abc", "=7"};
}

// Every field as the checkpoint's fingerprint writes it (numbers exactly),
// to compare two settings records whole.
std::string all_fields(const Parameters& params) {
    std::string text;
    for (const SettingRow& row : settings_table()) text += std::string(row.key) + "=" + fingerprint_text(row, params) + "\n";
    return text;
}

TEST(RunSettings, EveryRowIsAFlagReadAsItsLine) {
    ScratchDir dir;
    for (const SettingRow& row : settings_table()) {
        EXPECT_NE(setting_value_of(row.key), SettingValue::unknown) << row.key;
        for (const std::string& value : sample_values(row)) {
            if (setting_value_of(row.key) == SettingValue::word && value.find('"') != std::string::npos) continue;
            const CommandLine line =
                read_command_line({"--" + std::string(row.key), value, "--params", dir.file("none.txt")},
                                  setting_value_of, setting_check_refuses);
            // A number not read whole is refused (the test below says which).
            if (!line.refusal.empty()) continue;
            RunSettings settings;
            // The named file is missing: a failure, after which nothing is read.
            EXPECT_TRUE(read_run_settings(line, settings).has_value());
            CommandLine without_file = line;
            without_file.params_named = false;
            without_file.params_file = dir.file("none.txt");
            ASSERT_FALSE(read_run_settings(without_file, settings).has_value());
            Parameters by_line;
            apply_parameter_line(std::string(row.key) + " " + value, by_line);
            EXPECT_EQ(all_fields(settings.params), all_fields(by_line)) << row.key << " " << value;
        }
    }
    EXPECT_EQ(setting_value_of("params"), SettingValue::unknown);
    EXPECT_EQ(setting_value_of("alph"), SettingValue::unknown);
}

// Of the values above, the command line refuses the numbers that a line
// reads only in part, but leaves to a row's own check those it refuses in
// its own words (a negative threads value, every filter value that is not
// plain).
TEST(RunSettings, AFlagsNumberIsReadWholeUnlessItsRowsCheckRefusesIt) {
    const struct {
        const char* key;
        std::vector<std::string> refused, taken;
    } cases[] = {
        {"dim_epi", {"0.25", "-0.5", "1e-3x", "abc"}, {"3", "=7"}},
        {"progress", {"0.25", "-0.5", "1e-3x", "abc"}, {"3", "=7"}},
        {"threads", {"0.25", "1e-3x", "abc"}, {"3", "=7", "-0.5"}},
        {"alpha", {"-0.5", "1e-3x", "abc"}, {"3", "0.25", "=7"}},
        {"maf", {}, {"3", "0.25", "-0.5", "1e-3x", "abc", "=7"}},
        {"geno", {}, {"3", "0.25", "-0.5", "1e-3x", "abc", "=7"}},
        {"mpi_silence", {"0.25", "-0.5", "1e-3x", "abc"}, {"3", "=7"}},
        {"gap", {"1e-3x", "abc"}, {"3", "0.25", "=7", "-0.5"}},
        {"hard_call_threshold", {}, {"3", "0.25", "-0.5", "1e-3x", "abc", "=7"}},
        {"interaction_alpha", {"1e-3x", "abc"}, {"3", "0.25", "=7", "-0.5"}},
    };
    for (const auto& c : cases) {
        for (const std::string& value : c.refused) {
            const CommandLine line =
                read_command_line({"--" + std::string(c.key), value}, setting_value_of, setting_check_refuses);
            EXPECT_EQ(line.refusal.rfind("The flag --" + std::string(c.key) + " takes ", 0), 0u)
                << c.key << " " << value << ": " << line.refusal;
        }
        for (const std::string& value : c.taken)
            EXPECT_EQ(read_command_line({"--" + std::string(c.key), value}, setting_value_of, setting_check_refuses)
                          .refusal,
                      "")
                << c.key << " " << value;
    }
    size_t number_rows = 0;
    for (const SettingRow& row : settings_table()) number_rows += setting_value_of(row.key) != SettingValue::word;
    EXPECT_EQ(number_rows, std::size(cases)) << "a number setting without its case here";
}

TEST(RunSettings, TheFileThenOutsFilesThenTheFlagsInOrder) {
    ScratchDir dir;
    dir.write("p.txt", "alpha 0.01\ninfile a.csv\noutfile a.txt\nmaf 0.1\n");
    const CommandLine line = read_command_line(
        {"--params", dir.file("p.txt"), "--tsv", "t.tsv", "--out", "o", "--maf", "0.2", "--maf", "0.3"},
        setting_value_of);
    ASSERT_EQ(line.refusal, "");
    RunSettings settings;
    ASSERT_FALSE(read_run_settings(line, settings).has_value());
    EXPECT_EQ(settings.params.alpha, 0.01);
    EXPECT_EQ(settings.params.infile, "a.csv");
    EXPECT_EQ(settings.params.outfile, "o.results.txt");
    EXPECT_EQ(settings.params.tsv, "t.tsv");
    EXPECT_EQ(settings.params.log, "o.log");
    EXPECT_EQ(settings.params.maf, 0.3);
    EXPECT_TRUE(settings.notes.empty());
    EXPECT_TRUE(settings.unopened_line.empty());
}

// The keys set, for the report's "not set": each line's key, then each
// flag's, a key set twice there twice; a comment or an unknown line sets none.
TEST(RunSettings, KeysSetByTheFileThenTheFlags) {
    ScratchDir dir;
    dir.write("p.txt", "alpha 0.01\n# threads 9\nnot a setting\nmaf 0.1\n");
    const CommandLine line =
        read_command_line({"--params", dir.file("p.txt"), "--threads", "2", "--maf", "0.2"}, setting_value_of);
    ASSERT_EQ(line.refusal, "");
    RunSettings settings;
    ASSERT_FALSE(read_run_settings(line, settings).has_value());
    const std::vector<std::string> keys = {"alpha", "maf", "threads", "maf"};
    EXPECT_EQ(settings.keys_set, keys);
}

// The hint for fewer threads in the words of the command line.
TEST(RunSettings, FewerThreadsAreAskedForInTheRunsWords) {
    const struct {
        std::vector<std::string> words;
        std::string hint;
    } cases[] = {
        {{}, "set threads 1 (or a few) in parameters.txt"},
        {{"--params", "study.txt"}, "set threads 1 (or a few) in study.txt"},
        {{"--params", "study.txt", "--threads", "8"}, "give --threads 1 (or a few)"},
        {{"--infile", "d.csv", "--out", "x"}, "give --threads 1 (or a few)"},
    };
    for (const auto& c : cases) {
        const CommandLine line = read_command_line(c.words, setting_value_of, setting_check_refuses);
        ASSERT_EQ(line.refusal, "");
        EXPECT_EQ(fewer_threads_hint(line), c.hint) << testing::PrintToString(c.words);
    }
}

TEST(RunSettings, TheSettingsBlockReadsBackAsTheSameSettings) {
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"alpha 1e-300", "maf 0.0500000000000000027", "geno 0", "threads 7", "aic_missing drop", "log l.txt"},
        {"dim_epi 3", "alpha 0.1", "progress 0", "tsv t", "report r.html", "checkpoint c", "phenotypes p"},
    };
    for (const auto& given : lines) {
        Parameters params;
        for (const std::string& line : given) apply_parameter_line(line, params);
        Parameters read_back;
        for (const std::string& line : settings_lines(params)) apply_parameter_line(line, read_back);
        EXPECT_EQ(all_fields(read_back), all_fields(params));
        EXPECT_EQ(settings_lines(params).size(), settings_table().size());
    }
}

}  // namespace
