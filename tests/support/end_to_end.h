#pragma once
// The one harness of the end-to-end tests: a run of a real program is a
// record (RunCase) of what its scratch folder holds before it, how it is
// started, and what it must leave: exit status, standard output, standard
// error, files. One runner prepares the folder, runs the program and makes
// every check the record asks for.
//
// How to add a case
//   Add one entry to a suite's table and let run_cases() run the table:
//
//     RunCase("a results folder that does not exist")
//         .file("parameters.txt", "infile data.csv\noutfile no/such/r.txt\n")
//         .file("data.csv", SEPARATING)
//         .file("results.txt", EARLIER)
//         .exits(1)
//         .console_is(settings_echo("2", "0", "data.csv", "no/such/r.txt") +
//                     "Cannot write the results file \"no/such/r.txt\"\n")
//         .errors_is("")
//         .leaves("results.txt", EARLIER),
//
//   - Inputs: .file(name, bytes) writes a file; .prepared(fn) does what bytes
//     cannot (folders, links, FIFOs, generated data, modes); .run_by(path)
//     runs another program than epifront (the oracle, mpirun); .arguments(),
//     .environment(), .time_limit(), .with_shell_limit(),
//     .as_unprivileged_user(), .merging_errors_into_console() shape the start.
//   - Streams: .console_*() checks standard output with the elapsed time
//     masked as "<t>" (also the input echo as "<infile>" after
//     .masking_input_echo()); .errors_*() checks standard error; .notes()
//     the lines of standard error that begin with "Note: ". Each stream can
//     be checked whole (_is), by its start, its end, text it holds or lacks.
//   - .exits(n) (0 unless said), or .fails() for any status but 0;
//     .any_exit_status() for a probe whose further checks depend on how it
//     ended (a search for the least memory limit that a run needs).
//   - Files: .leaves(name, bytes), .leaves_no(name), .file_has(name, text),
//     .file_starts(name, text), .file_lacks(name, text),
//     .keeps(name) (bytes, mode and size as before the run), .keeps_folder().
//   - .same_as_oracle() also runs the literal reference program on the same
//     folder contents and requires its exit status, console and results
//     file; .checked_also(fn) adds checks no table column covers.
//   run_cases() gives each case a fresh folder; run_case(c, dir) runs one in
//   a folder of yours (runs one after another on the same data) and returns
//   its outcome, from which later cases may take their expected text.
//   Transcript fragments (the settings echo, the reading banner, the scan
//   and closing lines, the results tables' heads) are defined below once:
//   build expected text from them, never from a copy.
//   Tests that must reach the program while it runs (signals, a terminal)
//   drive it themselves, then hand prepare_case()/check_outcome() the same
//   record.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

// ---------------------------------------------------------------------------
// Transcript fragments (inline, so that they are made before any constant
// of a test file that is built from them)

// The echo of the settings that opens every console.
std::string settings_echo(const std::string& dim, const std::string& alpha, const std::string& infile,
                          const std::string& outfile);
// The banner before the data is read.
inline const std::string READING = "-------------Reading data-------------\n";
// The banner and the counts of a data set that was read.
std::string loaded(int loci, int samples);
// Before the scan's progress lines.
inline const std::string SCORING = "\nComputing K2 score and AIC score...\n";
// After the scan: the closing lines of a completed run, elapsed time masked.
inline const std::string CLOSING = "Nondominated sorting...\nPost processing...\n\nThe total time: <t> seconds\n";
// The scan's progress lines of `total` pairs, one every `interval`.
std::string progress_lines(int interval, int total);
// The heads of the results file's two tables.
inline const std::string FRONT_HEAD =
    "The nondominated results:\nLoci 1    Loci 2    K2 score            AIC score           \n";
inline const std::string FINAL_HEAD =
    "\nThe final results:\nLoci 1    Loci 2    Chi-square score    Pvalue              \n";
// What a failing run must leave in place of an earlier results file.
inline const std::string EARLIER = "earlier results\n";

// Two loci, four samples: (0,0) twice in class 0, (1,1) twice in class 1. K2
// is 2 ln 3; the design columns of g1, g2 and g1*g2 are equal, so the first
// matrix is singular, the passes stop after one and the AIC is 8 + 8 ln 2;
// the chi-square statistic is 4 with p = 0.857123.
inline const std::string SEPARATING = "a,b,class\n0,0,0\n0,0,0\n1,1,1\n1,1,1\n";
inline const std::string SEPARATING_FRONT_ROW = "a         b         2.19722             13.5452             \n";
inline const std::string SEPARATING_FINAL_ROW = "a         b         4                   0.857123            \n";
// Its results file when the pair does not pass the screen.
inline const std::string SEPARATING_RESULTS = FRONT_HEAD + SEPARATING_FRONT_ROW + FINAL_HEAD;

// ---------------------------------------------------------------------------
// The case record

// What a text (a stream or a file) must hold; empty parts ask nothing.
struct TextCheck {
    std::optional<std::string> whole;
    std::string head, tail;
    std::vector<std::string> contains, lacks;
};

struct RunOutcome {
    int exit_status = -1;  // exit code, or 128 + signal
    std::string console;   // standard output as written
    std::string errors;    // standard error as written
    std::string results;   // results.txt afterwards, "" when there is none
};

struct RunCase {
    std::string what;

    // The folder and the start.
    std::vector<std::pair<std::string, std::string>> inputs;  // written in order
    std::vector<std::function<void(const ScratchDir&)>> preparations;  // after the inputs
    std::string program = EPIFRONT_BIN;
    std::string args;                                   // already shell-quoted
    std::function<std::string(const ScratchDir&)> environment_of;  // NAME=value ...
    int time_limit_seconds = 0;                         // 0: none
    std::string shell_limit;                            // e.g. "ulimit -v 300000"
    bool unprivileged = false;                          // as the user nobody, when root
    bool errors_into_console = false;                   // 2>&1
    bool oracle = false;

    // What the run must leave.
    int exit_status = 0;
    bool any_failing_status = false;  // any status but 0, in place of exit_status
    bool status_unchecked = false;    // a probe: later checks depend on how it ended
    bool mask_input_echo = false;
    TextCheck console, errors;
    std::optional<std::vector<std::string>> note_lines;
    std::vector<std::pair<std::string, TextCheck>> files_after;
    std::vector<std::string> absent_after;
    std::vector<std::string> unchanged;
    bool folder_unchanged = false;
    std::function<void(const RunOutcome&, const ScratchDir&)> extra_check;

    explicit RunCase(std::string what_it_shows) : what(std::move(what_it_shows)) {}

    RunCase& file(const std::string& name, const std::string& bytes);
    RunCase& files(const std::map<std::string, std::string>& named_bytes);
    RunCase& prepared(std::function<void(const ScratchDir&)> preparation);
    RunCase& run_by(const std::string& program_path);
    RunCase& arguments(const std::string& shell_quoted_args);
    RunCase& environment(const std::string& assignments);
    RunCase& environment(std::function<std::string(const ScratchDir&)> assignments_of);
    RunCase& time_limit(int seconds);
    RunCase& with_shell_limit(const std::string& command);
    RunCase& as_unprivileged_user();
    RunCase& merging_errors_into_console();
    RunCase& same_as_oracle();

    RunCase& exits(int status);
    RunCase& fails();
    RunCase& any_exit_status();
    RunCase& masking_input_echo();
    RunCase& console_is(const std::string& text);
    RunCase& console_starts(const std::string& text);
    RunCase& console_ends(const std::string& text);
    RunCase& console_has(const std::string& text);
    RunCase& console_lacks(const std::string& text);
    RunCase& errors_is(const std::string& text);
    RunCase& errors_starts(const std::string& text);
    RunCase& errors_ends(const std::string& text);
    RunCase& errors_has(const std::string& text);
    RunCase& errors_lacks(const std::string& text);
    RunCase& notes(const std::vector<std::string>& lines);
    RunCase& leaves(const std::string& name, const std::string& bytes);
    RunCase& file_has(const std::string& name, const std::string& text);
    RunCase& file_starts(const std::string& name, const std::string& text);
    RunCase& file_lacks(const std::string& name, const std::string& text);
    RunCase& leaves_no(const std::string& name);
    RunCase& keeps(const std::string& name);
    RunCase& keeps_folder();
    RunCase& checked_also(std::function<void(const RunOutcome&, const ScratchDir&)> check);
};

// ---------------------------------------------------------------------------
// The runner

// The state of the files the case must keep, taken before the run.
struct FolderSnapshot {
    std::vector<std::string> kept;  // per name of `unchanged`: "" when absent
    std::map<std::string, std::string> folder;
};

// Writes the case's inputs into `dir` and runs its preparations; returns the
// state that check_outcome() compares against.
FolderSnapshot prepare_case(const RunCase& c, const ScratchDir& dir);

// Every check of the case on a finished run in `dir`.
void check_outcome(const RunCase& c, const RunOutcome& outcome, const ScratchDir& dir,
                   const FolderSnapshot& before);

// Prepares `dir`, runs the case's program there and checks the outcome
// (against the oracle as well, when the case asks for it).
RunOutcome run_case(const RunCase& c, const ScratchDir& dir);
// The same in a fresh folder.
RunOutcome run_case(const RunCase& c);
// Each case in a fresh folder, its name on every failure.
void run_cases(const std::vector<RunCase>& cases);

// The console as the checks see it: the elapsed time masked, and the input
// echo too when `mask_input` holds.
std::string masked_console(const std::string& console, bool mask_input = false);

// The contents of every entry of a folder (not recursive), by name.
std::map<std::string, std::string> folder_contents(const ScratchDir& dir);
