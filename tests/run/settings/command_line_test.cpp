// The command line's words read into settings: each form of flag, the
// order in which they apply, and every refusal, naming the word.

#include "run/settings/command_line.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Keys whose flags take a decimal number. The three sets share no key, so the order in which
// kind_of asks them does not matter.
const std::set<std::string> NUMBERS = {"alpha", "maf"};
const std::set<std::string> INTEGERS = {"threads", "progress"};
const std::set<std::string> WORDS = {"infile", "outfile", "tsv", "log", "report", "phenotypes"};

// Plays the part of the settings table's lookup and gets the key without its dashes. Flags such as
// --bfile, --out and --params are in no set and the reader must know them by itself, while
// --dimepi, in no set either, is refused as unknown.
SettingValue kind_of(const std::string& key) {
    return NUMBERS.count(key)    ? SettingValue::real
           : INTEGERS.count(key) ? SettingValue::integer
           : WORDS.count(key)    ? SettingValue::word
                                 : SettingValue::unknown;
}

// With own_check left at its default no setting claims a value, so a bad number is refused in the
// command line's own words.
CommandLine read(const std::vector<std::string>& words, const OwnCheckRefuses& own_check = nullptr) {
    return read_command_line(words, kind_of, own_check);
}

// "key=value" for each setting in order.
std::vector<std::string> applied(const CommandLine& line) {
    // Order and repeats are kept, so a comparison with this list also checks which setting comes
    // last and wins. The joining = is added here: the value "=0.01" for alpha shows as
    // alpha==0.01.
    std::vector<std::string> out;
    for (const SettingFlag& flag : line.settings) out.push_back(flag.key + "=" + flag.value);
    return out;
}

// The expected lists stand in the order of application. --html gives report=x.html although it is
// written before --out, the flag that brings the prefix. With --tsv t.tsv before --out x,
// tsv=x.tsv comes first and tsv=t.tsv last, so the file named by its own flag is the one kept.
TEST(CommandLine, EachFormOfFlagBecomesTheSettingsItNames) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> settings;
    } cases[] = {
        {{}, {}},
        {{"--alpha", "0.05"}, {"alpha=0.05"}},
        {{"--bfile", "study"}, {"infile=study.bed"}},
        {{"--vcf", "calls.vcf.gz", "--pheno", "p.txt"}, {"infile=calls.vcf.gz", "phenotypes=p.txt"}},
        {{"--bcf", "calls.bcf"}, {"infile=calls.bcf"}},
        {{"--out", "run/x"}, {"outfile=run/x.results.txt", "tsv=run/x.tsv", "log=run/x.log"}},
        {{"--html", "--out", "x"}, {"outfile=x.results.txt", "tsv=x.tsv", "log=x.log", "report=x.html"}},
        // A flag naming one of the prefix's files itself applies after it.
        {{"--tsv", "t.tsv", "--out", "x"}, {"outfile=x.results.txt", "tsv=x.tsv", "log=x.log", "tsv=t.tsv"}},
        // Repeated, the last wins, as a key on several lines does.
        {{"--alpha", "0.1", "--maf", "0.01", "--alpha", "0.2"}, {"alpha=0.1", "maf=0.01", "alpha=0.2"}},
        {{"--bfile", "a", "--bfile", "b"}, {"infile=a.bed", "infile=b.bed"}},
        // The value is the next word as it stands, read later as the line would read it.
        {{"--alpha", "=0.01"}, {"alpha==0.01"}},
        {{"--threads", "12", "--progress", " 1000 "}, {"threads=12", "progress= 1000 "}},
        {{"--outfile", ""}, {"outfile="}},
    };
    for (const auto& c : cases) {
        const CommandLine line = read(c.words);
        EXPECT_EQ(line.refusal, "") << testing::PrintToString(c.words);
        EXPECT_EQ(applied(line), c.settings) << testing::PrintToString(c.words);
        // One word is enough to count as flags given, so only the empty first case expects false.
        EXPECT_EQ(line.flags_given, !c.words.empty());
        EXPECT_FALSE(line.params_named);
        EXPECT_EQ(line.params_file, "parameters.txt");
    }
}

// A flag's number is read whole: "0.05 0.1" is no number. Where the
// setting's own check refuses the value, the value is passed on as it stands
// for that check to refuse in its own words.
TEST(CommandLine, ANumberIsTakenAsItStands) {
    // Both numbers are in one word, as a quoted shell argument would be; the text after 0.05 is
    // what makes the value no number.
    const CommandLine line = read({"--alpha", "0.05 0.1"});
    EXPECT_EQ(line.refusal,
              "The flag --alpha takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, nothing "
              "after it, within the range of numbers), not \"0.05 0.1\"");
    EXPECT_TRUE(line.settings.empty());
    // The check returns true for alpha, meaning that it will refuse the value itself. The reader
    // must then make no refusal of its own and hand the text on uncut, blank included.
    const CommandLine checked_later =
        read({"--alpha", "0.05 0.1"}, [](const std::string& key, const std::string&) { return key == "alpha"; });
    EXPECT_EQ(checked_later.refusal, "");
    EXPECT_EQ(applied(checked_later), std::vector<std::string>{"alpha=0.05 0.1"});
}

// Sign, trailing text, nan, infinity, grouping, a number out of range: each
// refused with the flag as written and the value as given.
TEST(CommandLine, AFlagsNumberIsReadWhole) {
    // The shared middle of each message about a real value. It stops just before the value, so
    // each case adds its own in quotes, down to "" for an empty one.
    const std::string real = "takes a plain decimal number such as 0.05 or 1e-3 (a digit first, no sign, nothing "
                             "after it, within the range of numbers), not ";
    const struct {
        std::vector<std::string> words;
        std::string refusal;
    } cases[] = {
        {{"--alpha", "-0.05"}, "The flag --alpha " + real + "\"-0.05\""},
        {{"--alpha", "-0.01"}, "The flag --alpha " + real + "\"-0.01\""},
        {{"--alpha", "+0.05"}, "The flag --alpha " + real + "\"+0.05\""},
        {{"--alpha", "0.05abc"}, "The flag --alpha " + real + "\"0.05abc\""},
        {{"--alpha", "nan"}, "The flag --alpha " + real + "\"nan\""},
        {{"--alpha", "inf"}, "The flag --alpha " + real + "\"inf\""},
        {{"--alpha", "1e400"}, "The flag --alpha " + real + "\"1e400\""},
        {{"--alpha", ".05"}, "The flag --alpha " + real + "\".05\""},
        {{"--alpha", ""}, "The flag --alpha " + real + "\"\""},
        {{"--maf", "0,05"}, "The flag --maf " + real + "\"0,05\""},
        {{"--threads", "4abc"}, "The flag --threads takes a whole number in digits alone, not \"4abc\""},
        {{"--threads", "-1"}, "The flag --threads takes a whole number in digits alone, not \"-1\""},
        {{"--threads", "4.0"}, "The flag --threads takes a whole number in digits alone, not \"4.0\""},
        {{"--progress", "1,000"}, "The flag --progress takes a whole number in digits alone, not \"1,000\""},
        {{"--progress", "1e3"}, "The flag --progress takes a whole number in digits alone, not \"1e3\""},
        {{"--threads", "2147483648"}, "The flag --threads takes a whole number up to 2147483647, not \"2147483648\""},
        {{"--threads", "99999999999999999999"},
         "The flag --threads takes a whole number up to 2147483647, not \"99999999999999999999\""},
    };
    // Whole numbers fail in two ways. 4.0, 1e3 and -1 hold more than digits, while 2147483648 is
    // digits alone but one above the largest 32-bit signed value, so its message names the limit.
    // The much longer row of nines must meet the same limit and not wrap round to a small number.
    for (const auto& c : cases) {
        const CommandLine line = read(c.words);
        EXPECT_EQ(line.refusal, c.refusal) << testing::PrintToString(c.words);
        EXPECT_TRUE(line.settings.empty()) << testing::PrintToString(c.words);
    }
    // The largest whole number and numbers as a line writes them are taken.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--threads", "2147483647"}, {"--alpha", "5e-2"}, {"--alpha", "0.05E+0"},
          {"--alpha", "007"}, {"--progress", "0"}})
        EXPECT_EQ(read(words).refusal, "") << testing::PrintToString(words);
}

// The file's name is kept in params_file, apart from the settings. It may hold a blank, as "my
// params.txt" does, whereas a setting's path with one, such as --out "my run", is refused.
TEST(CommandLine, ParamsNamesTheFileAndSetsNothing) {
    const CommandLine line = read({"--params", "my params.txt", "--alpha", "0.05"});
    EXPECT_EQ(line.refusal, "");
    EXPECT_TRUE(line.params_named);
    EXPECT_EQ(line.params_file, "my params.txt");
    EXPECT_EQ(applied(line), std::vector<std::string>{"alpha=0.05"});
}

// A word that starts with two dashes is not taken as a value, so in --alpha --maf 0.1 it is
// --alpha that lacks one. A word with one dash is taken: --out -h gets as far as the check of the
// prefix, just as -0.05 gets as far as the check of the number. Two flags that both name the data
// are listed in the order they were given.
TEST(CommandLine, RefusalsNameTheWord) {
    const struct {
        std::vector<std::string> words;
        std::string refusal;
    } cases[] = {
        {{"--alpah", "0.05"}, "Unknown flag --alpah (epifront --help lists the flags)"},
        {{"--alpha", "0.05", "--dimepi", "2"}, "Unknown flag --dimepi (epifront --help lists the flags)"},
        {{"--alpha"}, "The flag --alpha needs a value"},
        {{"--alpha", "--maf", "0.1"}, "The flag --alpha needs a value"},
        {{"--out"}, "The flag --out needs a value"},
        {{"--params"}, "The flag --params needs a value"},
        {{"params.txt"},
         "Unexpected argument \"params.txt\": settings are given as --KEY VALUE and a parameter file as "
         "--params FILE (epifront --help lists them)"},
        {{"--alpha", "0.05", "-v"},
         "Unexpected argument \"-v\": settings are given as --KEY VALUE and a parameter file as "
         "--params FILE (epifront --help lists them)"},
        {{"--bfile", "a", "--vcf", "b.vcf"}, "--bfile and --vcf both name the data: give one of them"},
        {{"--infile", "a.csv", "--bfile", "b"}, "--infile and --bfile both name the data: give one of them"},
        {{"--html"}, "The flag --html needs --out PREFIX: the report is PREFIX.html"},
        {{"--out", "-h"}, "The flag --out needs a prefix such as results/study, not \"-h\""},
        {{"--out", "od/"},
         "The --out prefix \"od/\" ends in a folder separator: name the files too, as in od/study"},
        // Not a setting, though the parameter file knows no such key either.
        {{"--params_file", "x"}, "Unknown flag --params_file (epifront --help lists the flags)"},
        // A path that a line would cut short.
        {{"--out", "my run"},
         "The value of --out holds a blank, a tab or a double quote, which no setting's path or word can: "
         "\"my run\""},
        {{"--infile", "a\tb.csv"},
         "The value of --infile holds a blank, a tab or a double quote, which no setting's path or word can: "
         "\"a\tb.csv\""},
        {{"--bfile", "\"study\""},
         "The value of --bfile holds a blank, a tab or a double quote, which no setting's path or word can: "
         "\"\"study\"\""},
    };
    for (const auto& c : cases) {
        const CommandLine line = read(c.words);
        EXPECT_EQ(line.refusal, c.refusal) << testing::PrintToString(c.words);
        // This holds even where a good flag came first: in --alpha 0.05 --dimepi 2 the alpha
        // already read must not come through.
        EXPECT_TRUE(line.settings.empty()) << testing::PrintToString(c.words);
    }
}

}  // namespace
