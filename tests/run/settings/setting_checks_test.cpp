// The checks of parameters.txt beyond its reader: filter values refused
// before loading, and notes on lines that look like a setting but set
// nothing.
#include "run/settings/setting_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_text.h"

#include "run/settings/settings_table.h"

namespace {

// Feeds literal lines, single values and hand-filled Parameters to the settings checks and
// compares whole messages, so a change of wording, quoting or line numbering shows up here. Checks
// come in two stages: refuse_setting_values and refuse_setting_value judge text before it is read,
// while refuse_read_setting_values judges modes already stored in Parameters, using SettingPlaces
// to say where each came from. These return a Failure that tests true on refusal;
// near_miss_key_notes and filter_notes return lists of notes instead, empty when there is nothing
// to say. Each test builds its own input, so the tests can run in any order.
TEST(FilterValues, APlainNumberInRangeOrARefusalNamingTheLine) {
    struct Case {
        std::string line;
        std::string refusal;  // "" when accepted
    };
    // These endings serve the rows whose value cannot be read as a plain number. Range refusals
    // end in another way and are written out in full in their rows.
    const std::string maf_word = "is not a plain decimal number: write one such as maf 0.05";
    const std::string geno_word = "is not a plain decimal number: write one such as geno 0.1";
    // Both ends of a range are accepted: 0 and 0.5 for maf, 0 and 1 for geno. An exponent may be
    // written, as in 5e-2, but needs digits after it, so 1e is refused, and .05 fails for want of
    // a leading digit. 1e-400 is too small for a double and is refused rather than passing as 0,
    // which would be a valid maf. The minus sign makes -0.1 malformed, not out of range.
    const Case cases[] = {
        {"maf 0.05", ""},
        {"maf=0.05", ""},
        {"maf = 0.05  ", ""},
        {"maf\t0", ""},
        {"maf 0.5", ""},
        {"maf 5e-2", ""},
        {"geno 1", ""},
        {"geno 0", ""},
        {"geno 1.0E0", ""},
        {"maf nan", "The maf value \"nan\" on line 2 of parameters.txt " + maf_word},
        {"maf inf", "The maf value \"inf\" on line 2 of parameters.txt " + maf_word},
        {"maf 1e-400", "The maf value \"1e-400\" on line 2 of parameters.txt " + maf_word},
        {"maf 0,05", "The maf value \"0,05\" on line 2 of parameters.txt " + maf_word},
        {"maf 5%", "The maf value \"5%\" on line 2 of parameters.txt " + maf_word},
        {"maf 0.05abc", "The maf value \"0.05abc\" on line 2 of parameters.txt " + maf_word},
        {"maf", "The maf value \"\" on line 2 of parameters.txt " + maf_word},
        {"maf .05", "The maf value \".05\" on line 2 of parameters.txt " + maf_word},
        {"geno -0.1", "The geno value \"-0.1\" on line 2 of parameters.txt " + geno_word},
        {"geno 0.1 0.2", "The geno value \"0.1 0.2\" on line 2 of parameters.txt " + geno_word},
        {"geno 1e", "The geno value \"1e\" on line 2 of parameters.txt " + geno_word},
        {"maf 0.6",
         "The maf value 0.6 on line 2 of parameters.txt is outside 0 to 0.5: a minor-allele frequency is at most 0.5"},
        {"maf 1", "The maf value 1 on line 2 of parameters.txt is outside 0 to 0.5: a minor-allele frequency is at "
                  "most 0.5"},
        {"geno 1.5",
         "The geno value 1.5 on line 2 of parameters.txt is outside 0 to 1: a share of missing calls is at most 1"},
        // Not a filter line at all: other keys and words that only begin
        // like one are the reader's, as before.
        {"mafia 0.1", ""},
        {"genotypes from chip 2", ""},
        {"alpha nan", ""},
        // A negative thread count, which the reader would take unsigned.
        {"threads -1", "The threads value -1 on line 2 of parameters.txt is negative: write threads 0 for every "
                       "hardware thread, or a number of threads"},
        {"threads = -4", "The threads value -4 on line 2 of parameters.txt is negative: write threads 0 for every "
                         "hardware thread, or a number of threads"},
        {"threads 4", ""},
        {"threads 0", ""},
    };
    for (const Case& c : cases) {
        const Failure outcome = refuse_setting_values({"alpha 0.05", c.line, "infile data.csv"});
        // An accepted line is turned into an empty string, so one comparison covers both outcomes
        // without reading the message of a Failure that holds none.
        EXPECT_EQ(outcome ? outcome->message : std::string(), c.refusal) << c.line;
        if (outcome) {
            // Malformed and out-of-range values alike end the program with status 1.
            EXPECT_EQ(exit_status(outcome->kind), 1);
        }
    }
    // The first bad line is named.
    const Failure first = refuse_setting_values({"maf 0.01", "geno x", "maf y"});
    // Stops the test here if nothing was refused, since the next line reads through the Failure.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, "The geno value \"x\" on line 2 of parameters.txt " + geno_word);
}

// A value the reader would take for another is malformed; one that reads
// well but lies outside what the setting can be does not fit the run. The
// same check answers for a line and for a flag: it is the setting's row's.
TEST(SettingRefusals, TheirKindAndTheirPlace) {
    struct Case {
        const char* key;
        // The text after the key, with its leading blank. The refusal quotes it without the blank,
        // so " x" appears as "x".
        const char* value_part;
        ErrorKind kind;
        const char* refusal;
    };
    // 1.5 reads as a number but exceeds 1, so its kind is inconsistent_input. -3 is malformed
    // although it is a whole number, because an unsigned reading would turn it into a huge thread
    // count.
    const Case cases[] = {
        {"maf", " x", ErrorKind::malformed_input,
         "The maf value \"x\" on the command line (--maf) is not a plain decimal number: write one such as maf 0.05"},
        {"geno", " 1.5", ErrorKind::inconsistent_input,
         "The geno value 1.5 on the command line (--geno) is outside 0 to 1: a share of missing calls is at most 1"},
        {"threads", " -3", ErrorKind::malformed_input,
         "The threads value -3 on the command line (--threads) is negative: write threads 0 for every hardware "
         "thread, or a number of threads"},
    };
    for (const Case& c : cases) {
        const Failure refusal =
            refuse_setting_value(c.key, c.value_part, "the command line (--" + std::string(c.key) + ")");
        ASSERT_TRUE(refusal) << c.key;
        // With a std::string on one side the names are compared as text, and a mismatch prints the
        // kinds in words.
        EXPECT_EQ(error_kind_name(refusal->kind), std::string(error_kind_name(c.kind))) << c.key;
        EXPECT_EQ(refusal->message, c.refusal);
        // Zero is valid for all three keys: the lower end of both filter ranges, and every
        // hardware thread for threads. This shows that the check does not simply refuse
        // everything.
        EXPECT_TRUE(ok(refuse_setting_value(c.key, " 0", "the command line"))) << c.key;
    }
    // A key whose row has no check takes any value.
    EXPECT_TRUE(ok(refuse_setting_value("alpha", " -1", "line 1 of parameters.txt")));
}

// The modes are checked once read, in the table's order.
TEST(SettingRefusals, AnUnknownModeIsMalformedAndTheFirstInTheTableIsNamed) {
    Parameters params;
    // Untouched defaults must pass, or a run that sets no mode would be refused.
    EXPECT_TRUE(ok(refuse_read_setting_values(params)));
    params.aic_nan = "sometimes";
    params.aic_missing = "drop";
    const Failure nan_mode = refuse_read_setting_values(params);
    ASSERT_TRUE(nan_mode);
    EXPECT_EQ(nan_mode->kind, ErrorKind::malformed_input);
    EXPECT_EQ(nan_mode->message, "Unknown aic_nan value \"sometimes\" in parameters.txt: write aic_nan keep or aic_nan drop");
    // Now both modes are unknown. aic_missing is named although aic_nan was set first, so the
    // order comes from the table and not from the assignments.
    params.aic_missing = "skip";
    const Failure first = refuse_read_setting_values(params);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message,
              "Unknown aic_missing value \"skip\" in parameters.txt: write aic_missing keep or aic_missing drop");
}

// A run with arguments hears the line or the flag that gave the value, and
// what to write in the same words.
TEST(SettingRefusals, AnUnknownModeNamesTheLineOrTheFlagThatGaveIt) {
    Parameters params;
    // Modes are matched by case: "drop" is accepted, "DROP" is not.
    params.aic_nan = "DROP";
    SettingPlaces places;
    places.method_run = false;
    places.file = "study.txt";
    places.last_set["aic_nan"] = SettingPlace{"study.txt", 3, ""};
    EXPECT_EQ(failure_message(refuse_read_setting_values(params, places)),
              "Unknown aic_nan value \"DROP\" on line 3 of study.txt: write aic_nan keep or aic_nan drop");
    // Overwrites the earlier place for this key. The advice changes with it, from "aic_nan keep"
    // to "--aic_nan keep".
    places.last_set["aic_nan"] = SettingPlace{"", 0, "--aic_nan"};
    EXPECT_EQ(failure_message(refuse_read_setting_values(params, places)),
              "Unknown aic_nan value \"DROP\" on the command line (--aic_nan): write --aic_nan keep or --aic_nan drop");
    params.aic_nan = "";
    params.firth = "maybe";
    places.last_set["firth"] = SettingPlace{"", 0, "--firth"};
    EXPECT_EQ(failure_message(refuse_read_setting_values(params, places)),
              "Unknown firth value \"maybe\" on the command line (--firth): write --firth fallback, --firth always or "
              "--firth no");
    // The method's run names parameters.txt as it always did.
    places.method_run = true;
    // The place recorded for firth is still the flag, yet method_run takes precedence: the message
    // names parameters.txt without a line number and gives the advice without dashes.
    EXPECT_EQ(failure_message(refuse_read_setting_values(params, places)),
              "Unknown firth value \"maybe\" in parameters.txt: write firth fallback, firth always or firth no");
}

// The written checks and the notes on lines name the file they read.
TEST(SettingRefusals, LinesOfANamedFileAreNamedByIt) {
    // The second argument is shown as given, directory included. Calls that leave it out get
    // parameters.txt.
    EXPECT_EQ(failure_message(refuse_setting_values({"alpha 0.05", "maf 0.6"}, "conf/study.txt")),
              "The maf value 0.6 on line 2 of conf/study.txt is outside 0 to 0.5: a minor-allele frequency is at most "
              "0.5");
    const std::vector<std::string> notes = near_miss_key_notes({"Alpha 0.05"}, "conf/study.txt");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "Note: line 1 of conf/study.txt, \"Alpha 0.05\", sets nothing: keys are lower case; write "
                        "\"alpha 0.05\"");
}

TEST(EditDistance, OneLetterMoreLessChangedOrTwoSwapped) {
    struct Case {
        const char* a;
        const char* b;
        int distance;
    };
    // Adding, dropping or changing a letter costs 1, and so does swapping two neighbours: "reprot"
    // becomes "report" in one step. Swapped letters are not edited again, so "abc" to "ca" costs
    // 3, not the 2 of dropping b and then swapping a and c.
    const Case cases[] = {
        {"maf", "maf", 0},        {"maff", "maf", 1},    {"thread", "threads", 1}, {"reprot", "report", 1},
        {"mad", "maf", 1},        {"mafia", "maf", 2},   {"reported", "report", 2}, {"", "tsv", 3},
        {"genotypes", "geno", 5}, {"ab", "ba", 1},       {"abc", "ca", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
        // The distance must not depend on which word comes first, so each row is also tried the
        // other way round.
        EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
    }
}

TEST(NearMissKeys, NotedWhenALineLooksLikeASettingButSetsNothing) {
    // Closes only the "did you mean" notes. Taking it from key_list() keeps the rows right when a
    // key is added to the table.
    const std::string keys = "The keys are " + key_list();
    struct Case {
        std::string line;
        std::string note;  // "" for none
    };
    // A misspelt key one edit away, such as "maff" for maf, gets a suggestion; "mafia", two edits
    // away, gets none. Wrong case or leading blanks get the corrected line instead, with the rest
    // kept as written: "Alpha=0.05" becomes "alpha=0.05".
    const Case cases[] = {
        {"maff 0.05", "Note: line 1 of parameters.txt, \"maff 0.05\", sets nothing: did you mean maf? " + keys},
        {"thread 4", "Note: line 1 of parameters.txt, \"thread 4\", sets nothing: did you mean threads? " + keys},
        {"reprot r.html",
         "Note: line 1 of parameters.txt, \"reprot r.html\", sets nothing: did you mean report? " + keys},
        {"MAF 0.3", "Note: line 1 of parameters.txt, \"MAF 0.3\", sets nothing: keys are lower case; write "
                    "\"maf 0.3\""},
        {"Alpha=0.05", "Note: line 1 of parameters.txt, \"Alpha=0.05\", sets nothing: keys are lower case; write "
                       "\"alpha=0.05\""},
        {"  maf 0.3", "Note: line 1 of parameters.txt, \"  maf 0.3\", sets nothing: a key must start its line; write "
                      "\"maf 0.3\""},
        {"\tinfile data.csv", "Note: line 1 of parameters.txt, \"\tinfile data.csv\", sets nothing: a key must start "
                              "its line; write \"infile data.csv\""},
        // Lines that set something, and text that is no key.
        {"maf 0.05", ""},
        {"alphabet 0.1", ""},
        {"mafia 0.1", ""},
        {"genotypes from chip 2", ""},
        {"reported by the lab", ""},
        {"# maf 0.3", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> notes = near_miss_key_notes({c.line});
        EXPECT_EQ(notes.empty() ? std::string() : notes[0], c.note) << c.line;
        // One line yields at most one note, so a second note hidden behind the first would fail
        // here.
        EXPECT_LE(notes.size(), 1u) << c.line;
    }
    // Each line is named by its number.
    const std::vector<std::string> notes = near_miss_key_notes({"alpha 0.05", "maff 0.05", "infile d.csv", "MAF 1"});
    ASSERT_EQ(notes.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests how the note begins.
    EXPECT_EQ(notes[0].rfind("Note: line 2 of parameters.txt, ", 0), 0u) << notes[0];
    EXPECT_EQ(notes[1].rfind("Note: line 4 of parameters.txt, ", 0), 0u) << notes[1];
}

// A note needs both a filter that is set and fewer than two loci left. The 40 is the number of
// loci before filtering, and data.locus_count is what remains.
TEST(FilterNotes, WhenFewerThanTwoLociAreLeft) {
    GenotypeData data;
    Parameters params;
    data.locus_count = 1;
    EXPECT_TRUE(filter_notes(data, 40, params).empty()) << "no filter set";
    params.maf = 0.45;
    EXPECT_EQ(filter_notes(data, 40, params),
              std::vector<std::string>{"Note: the filters (maf 0.45) keep 1 of the 40 loci, so there is no pair to "
                                       "scan and both tables stay empty"});
    // A filter of 0 still counts as set and must be listed: what matters is that geno holds a
    // value, not that the value differs from zero.
    params.geno = 0.0;
    data.locus_count = 0;
    EXPECT_EQ(filter_notes(data, 40, params),
              std::vector<std::string>{"Note: the filters (maf 0.45, geno 0) keep 0 of the 40 loci, so there is no "
                                       "pair to scan and both tables stay empty"});
    // Two loci make one pair, 2 * 1 / 2, so there is something to scan and no note, even with both
    // filters set.
    data.locus_count = 2;
    EXPECT_TRUE(filter_notes(data, 40, params).empty());
}

}  // namespace
