// The real program in a scratch folder: whole console transcripts (the
// elapsed time masked), results files and exit statuses. Every expected text
// here is worked out by hand from tiny data sets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/parameter_file.h"

namespace {

std::string completed(const std::string& alpha, int loci, int samples, const std::string& progress = "") {
    return settings_echo("2", alpha, "data.csv", "results.txt") + loaded(loci, samples) + SCORING + progress +
           CLOSING;
}

// Sixteen loci constant at 0 and classes 0, 0, 1, 1.
std::string sixteen_constant_loci() {
    std::string data;
    for (int c = 1; c <= 16; ++c) data += "L" + std::to_string(c) + ",";
    data += "class\n";
    for (int label : {0, 0, 1, 1}) {
        for (int c = 1; c <= 16; ++c) data += "0,";
        data += std::to_string(label) + "\n";
    }
    return data;
}

TEST(EndToEnd, CompletedRuns) {
    run_cases({
        // With alpha 0.9 the pair's p-value 0.857123 lies below the threshold
        // (C = 1); with 0.05 it does not and the second table is its head alone.
        RunCase("alpha 0.9: the pair passes")
            .file("parameters.txt", parameter_file("0.9"))
            .file("data.csv", SEPARATING)
            .console_is(completed("0.9", 2, 4))
            .leaves("results.txt", SEPARATING_RESULTS + SEPARATING_FINAL_ROW),
        RunCase("alpha 0.05: the pair does not pass")
            .file("parameters.txt", parameter_file("0.05"))
            .file("data.csv", SEPARATING)
            .console_is(completed("0.05", 2, 4))
            .leaves("results.txt", SEPARATING_RESULTS),
        RunCase("one locus has no pairs")
            .file("parameters.txt", parameter_file("0.05"))
            .file("data.csv", "a,class\n1,0\n2,1\n")
            .console_is(completed("0.05", 1, 2))
            .leaves("results.txt", FRONT_HEAD + FINAL_HEAD),
        // All 120 pairs tie with K2 ln 30 and AIC 8 + 8 ln 2 (singular
        // matrix), so only the first pair is kept; its chi-square statistic
        // is 0 and nothing passes.
        RunCase("a hundred and twenty pairs print two progress lines")
            .file("parameters.txt", parameter_file("1"))
            .file("data.csv", sixteen_constant_loci())
            .console_is(completed("1", 16, 4, progress_lines(50, 120)))
            .leaves("results.txt", FRONT_HEAD + "L1        L2        3.4012              13.5452             \n" +
                                       FINAL_HEAD),
        RunCase("a finished run replaces an earlier results file")
            .file("parameters.txt", parameter_file("0.05"))
            .file("data.csv", SEPARATING)
            .file("results.txt", std::string(5000, 'x'))
            .leaves("results.txt", SEPARATING_RESULTS),
    });
}

// Accepted as sound: an unterminated last line, empty lines at the very end,
// CR LF line ends, and fields with text after the digits or blanks around
// them, which read as the number.
TEST(EndToEnd, SoundVariantsOfTheFormatReadAsTheirPlainForm) {
    std::vector<RunCase> cases;
    for (const char* data : {"a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1", "a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1\n\n\n",
                             "a,b,class\r\n0,0,0\r\n0,0,0\r\n1,1,1\r\n1,1,1\r\n\r\n",
                             "a,b,class\n 0 ,0x,0\n0,0,+0\n1,1 ,1\n1,1,1z\n"}) {
        cases.push_back(RunCase(data)
                            .file("parameters.txt", parameter_file("0.9"))
                            .file("data.csv", data)
                            .console_is(completed("0.9", 2, 4))
                            .leaves("results.txt", SEPARATING_RESULTS + SEPARATING_FINAL_ROW));
    }
    run_cases(cases);
}

TEST(EndToEnd, RefusalsLeaveResultsUntouched) {
    const std::string no_scan = "Computing";
    run_cases({
        RunCase("a refused order touches nothing")
            .file("parameters.txt", "dim_epi 3\nalpha 0.05\ninfile data.csv\noutfile results.txt\n")
            .file("data.csv", SEPARATING)
            .file("results.txt", EARLIER)
            .console_is(settings_echo("3", "0.05", "data.csv", "results.txt") +
                        "\nSorry...this version is only for 2-loci epistasis\n")
            .leaves("results.txt", EARLIER),
        RunCase("a missing parameter file keeps the defaults")
            .exits(1)
            .console_is("Cannot open the parameter file \"parameters.txt\"\n" + settings_echo("2", "0", "", "") +
                        "Cannot write the results file \"\"\n"),
        // Refusals before loading.
        RunCase("results folder missing")
            .file("parameters.txt", "infile data.csv\noutfile no/such/dir/r.txt\n")
            .file("data.csv", SEPARATING)
            .file("results.txt", EARLIER)
            .exits(1)
            .console_ends("Cannot write the results file \"no/such/dir/r.txt\"\n")
            .console_lacks(no_scan)
            .leaves("results.txt", EARLIER),
        RunCase("results path is a folder")
            .file("parameters.txt", "infile data.csv\noutfile sub\n")
            .file("data.csv", SEPARATING)
            .file("results.txt", EARLIER)
            .prepared([](const ScratchDir& d) { ASSERT_EQ(::mkdir(d.file("sub").c_str(), 0755), 0); })
            .exits(1)
            .console_ends("Cannot write the results file \"sub\"\n")
            .console_lacks(no_scan)
            .leaves("results.txt", EARLIER),
        RunCase("results folder is a file")
            .file("parameters.txt", "infile data.csv\noutfile data.csv/r.txt\n")
            .file("data.csv", SEPARATING)
            .file("results.txt", EARLIER)
            .exits(1)
            .console_ends("Cannot write the results file \"data.csv/r.txt\"\n")
            .console_lacks(no_scan)
            .leaves("results.txt", EARLIER),
        RunCase("data file missing")
            .file("parameters.txt", "infile nope.csv\noutfile results.txt\n")
            .file("data.csv", SEPARATING)
            .file("results.txt", EARLIER)
            .exits(1)
            .console_ends(READING + "Cannot open the data file \"nope.csv\"\n")
            .console_lacks(no_scan)
            .leaves("results.txt", EARLIER),
        RunCase("empty data path")
            .file("parameters.txt", "outfile results.txt\n")
            .file("data.csv", SEPARATING)
            .file("results.txt", EARLIER)
            .exits(1)
            .console_ends(READING + "Cannot open the data file \"\"\n")
            .console_lacks(no_scan)
            .leaves("results.txt", EARLIER),
        RunCase("a full disk is reported with a failing status")
            .file("parameters.txt", "infile data.csv\noutfile /dev/full\n")
            .file("data.csv", SEPARATING)
            .exits(1)
            .console_has("Nondominated sorting...\nCannot write the results file \"/dev/full\": No space left on "
                         "device\n"),
    });
}

TEST(EndToEnd, UnwritableResultsFileStopsBeforeTheScan) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write any file";
    run_case(RunCase("results.txt is read-only")
                 .file("parameters.txt", parameter_file("0.05"))
                 .file("data.csv", SEPARATING)
                 .file("results.txt", EARLIER)
                 .prepared([](const ScratchDir& d) { ASSERT_EQ(::chmod(d.file("results.txt").c_str(), 0444), 0); })
                 .exits(1)
                 .console_is(settings_echo("2", "0.05", "data.csv", "results.txt") +
                             "Cannot write the results file \"results.txt\"\n")
                 .leaves("results.txt", EARLIER));
}

// Malformed data refused by the program itself: one line naming file, line,
// field and fault after the loading banner, exit 1, no scoring, the earlier
// results file untouched.
TEST(EndToEnd, MalformedDataIsRefusedBeforeScoring) {
    const std::string bad = "Malformed data file \"data.csv\": ";
    const std::pair<std::string, std::string> cases[] = {
        {"a,b,class\n0,1,0\n0,1\n", bad + "line 3: 2 fields, the header has 3"},
        {"a,b,class\n0,1,0\n0,1,1,1\n", bad + "line 3: 4 fields, the header has 3"},
        {"a,b,class\n0,,0\n", bad + "line 2, field 2 (locus b): \"\" is not an integer"},
        {"a,b,class\nx,1,0\n", bad + "line 2, field 1 (locus a): \"x\" is not an integer"},
        {"a,b,class\n0,4,0\n", bad + "line 2, field 2 (locus b): genotype code 4 is outside 0..3"},
        {"a,b,class\n0,-1,0\n", bad + "line 2, field 2 (locus b): genotype code -1 is outside 0..3"},
        {"a,b,class\n0,1,2\n", bad + "line 2, field 3 (class column): class label 2 is not 0 or 1"},
        {"a,b,class\n0,1,0\n\n1,1,1\n", bad + "line 3: empty line followed by further sample lines"},
        {"", bad + "line 1: no header line"},
    };
    std::vector<RunCase> table;
    for (const auto& c : cases) {
        table.push_back(RunCase(c.second)
                            .file("parameters.txt", parameter_file("0.05"))
                            .file("data.csv", c.first)
                            .file("results.txt", EARLIER)
                            .exits(1)
                            .console_is(settings_echo("2", "0.05", "data.csv", "results.txt") + READING + c.second +
                                        "\n")
                            .leaves("results.txt", EARLIER));
    }
    run_cases(table);
}

// More threads than the address space has room for (200 threads in a few
// tens of megabytes): the scan goes on with the threads it got and gives the
// results of a run without the limit.
TEST(EndToEnd, ThreadsThatCannotBeHadLeaveTheWorkToThoseThatCould) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
#endif
    // 1770 pairs in blocks of one pair for 200 threads.
    const auto generated = [](const ScratchDir& d) {
        ASSERT_EQ(run_command("'" + std::string(EPIFRONT_GENERATE_BIN) + "' --loci 60 --samples 200 --seed 3 > '" +
                              d.file("data.csv") + "'")
                      .exit_status,
                  0);
    };
    const RunOutcome unlimited = run_case(
        RunCase("200 threads without a limit").prepared(generated).file("parameters.txt", parameter_file("0.05") + "threads 200\n"));
    for (const char* limit : {"60000", "300000"}) {
        RunCase limited = RunCase(std::string("200 threads in ") + limit + " KiB of address space")
                              .prepared(generated)
                              .file("parameters.txt", parameter_file("0.05") + "threads 200\n")
                              .file("results.txt", EARLIER)
                              .with_shell_limit(std::string("ulimit -v ") + limit)
                              .console_is(masked_console(unlimited.console))
                              .leaves("results.txt", unlimited.results);
        // In 60 MB not all of them start, and the run says how many did.
        if (std::string(limit) == "60000") limited.errors_has("Note: only ");
        run_case(limited);
    }
}

}  // namespace
