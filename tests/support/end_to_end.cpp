/*
 * Turns a RunCase record into a shell command, runs it in a scratch folder and reports each
 * mismatch through GoogleTest. The builder calls only store settings and return the same record,
 * so nothing runs until run_case() takes it. That function prepares the folder and snapshots it,
 * runs the program, then compares exit status, streams and folder with the record. A case that
 * asks for the oracle is then prepared again in a second folder and run with the reference
 * program, and the two outcomes are compared. The snapshot must be taken after the preparations
 * and before the run.
 */
#include "support/end_to_end.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

// ---------------------------------------------------------------------------
// Transcript fragments

std::string settings_echo(const std::string& dim, const std::string& alpha, const std::string& infile,
                          const std::string& outfile) {
    // Checks compare this text byte for byte, so its spelling and spacing must stay as the program
    // prints them.
    return "--------Initializing parameters--------\nDimension of epistatic iteraction: " + dim +
           "\nP-value after Bonferroni correction: " + alpha + "\nInput file path: " + infile +
           "\nOutput file path: " + outfile + "\n";
}

std::string loaded(int loci, int samples) {
    // READING already ends its line, so the leading newline here makes a blank line between the
    // two banners.
    return READING + "\n-------Reading data completed!--------\nNumber of loci: " + std::to_string(loci) +
           "\nNumber of samples: " + std::to_string(samples) + "\n";
}

std::string progress_lines(int interval, int total) {
    std::string lines;
    // With interval 2 and total 5 this gives lines for 2 and 4. The test interval > 0 gives no
    // lines for a zero interval, which would otherwise never advance n.
    for (int n = interval; interval > 0 && n <= total; n += interval)
        lines += std::to_string(n) + "th/ " + std::to_string(total) + " combinations;\n";
    return lines;
}

// ---------------------------------------------------------------------------
// The case record

RunCase& RunCase::file(const std::string& name, const std::string& bytes) {
    inputs.emplace_back(name, bytes);
    return *this;
}
RunCase& RunCase::files(const std::map<std::string, std::string>& named_bytes) {
    // A map iterates in key order, so these inputs are queued sorted by name, after those already
    // queued.
    for (const auto& f : named_bytes) inputs.emplace_back(f.first, f.second);
    return *this;
}
RunCase& RunCase::prepared(std::function<void(const ScratchDir&)> preparation) {
    // Preparations add up and run in call order, but after all the inputs, even those queued by a
    // later file() call.
    preparations.push_back(std::move(preparation));
    return *this;
}
RunCase& RunCase::run_by(const std::string& program_path) {
    program = program_path;
    return *this;
}
RunCase& RunCase::arguments(const std::string& shell_quoted_args) {
    args = shell_quoted_args;
    return *this;
}
RunCase& RunCase::environment(const std::string& assignments) {
    // The lambda captures the string by value because it is called at the run, when the argument
    // may be gone. Both overloads set the same field, so the last call wins.
    environment_of = [assignments](const ScratchDir&) { return assignments; };
    return *this;
}
RunCase& RunCase::environment(std::function<std::string(const ScratchDir&)> assignments_of) {
    environment_of = std::move(assignments_of);
    return *this;
}
RunCase& RunCase::time_limit(int seconds) {
    time_limit_seconds = seconds;
    return *this;
}
RunCase& RunCase::with_shell_limit(const std::string& command) {
    shell_limit = command;
    return *this;
}
RunCase& RunCase::as_unprivileged_user() {
    unprivileged = true;
    return *this;
}
RunCase& RunCase::merging_errors_into_console() {
    // RunOutcome::errors then stays empty, so text expected on standard error has to be asked of
    // the console.
    errors_into_console = true;
    return *this;
}
RunCase& RunCase::same_as_oracle() {
    oracle = true;
    return *this;
}
RunCase& RunCase::exits(int status) {
    exit_status = status;
    return *this;
}
RunCase& RunCase::fails() {
    any_failing_status = true;
    return *this;
}
RunCase& RunCase::any_exit_status() {
    // Takes precedence over fails(), which in turn takes precedence over exits(), whatever the
    // order of the calls.
    status_unchecked = true;
    return *this;
}
RunCase& RunCase::masking_input_echo() {
    mask_input_echo = true;
    return *this;
}
RunCase& RunCase::console_is(const std::string& text) {
    // The whole text is optional, so an empty string here demands an empty console, while an empty
    // start or end asks nothing.
    console.whole = text;
    return *this;
}
RunCase& RunCase::console_starts(const std::string& text) {
    console.head = text;
    return *this;
}
RunCase& RunCase::console_ends(const std::string& text) {
    console.tail = text;
    return *this;
}
RunCase& RunCase::console_has(const std::string& text) {
    // Required and forbidden parts accumulate over calls; a whole text, a start or an end is
    // replaced by the next call.
    console.contains.push_back(text);
    return *this;
}
RunCase& RunCase::console_lacks(const std::string& text) {
    console.lacks.push_back(text);
    return *this;
}
RunCase& RunCase::errors_is(const std::string& text) {
    errors.whole = text;
    return *this;
}
RunCase& RunCase::errors_starts(const std::string& text) {
    errors.head = text;
    return *this;
}
RunCase& RunCase::errors_ends(const std::string& text) {
    errors.tail = text;
    return *this;
}
RunCase& RunCase::errors_has(const std::string& text) {
    errors.contains.push_back(text);
    return *this;
}
RunCase& RunCase::errors_lacks(const std::string& text) {
    errors.lacks.push_back(text);
    return *this;
}
RunCase& RunCase::notes(const std::vector<std::string>& lines) {
    // An empty list demands that no note is printed; without this call the notes are not checked.
    note_lines = lines;
    return *this;
}
RunCase& RunCase::leaves(const std::string& name, const std::string& bytes) {
    // Each call appends a check of its own, so several calls for one name all apply.
    TextCheck check;
    check.whole = bytes;
    files_after.emplace_back(name, check);
    return *this;
}
RunCase& RunCase::file_has(const std::string& name, const std::string& text) {
    TextCheck check;
    check.contains.push_back(text);
    files_after.emplace_back(name, check);
    return *this;
}
RunCase& RunCase::file_starts(const std::string& name, const std::string& text) {
    TextCheck check;
    check.head = text;
    files_after.emplace_back(name, check);
    return *this;
}
RunCase& RunCase::file_lacks(const std::string& name, const std::string& text) {
    // The file must still exist: a missing one fails the case rather than counting as lacking the
    // text.
    TextCheck check;
    check.lacks.push_back(text);
    files_after.emplace_back(name, check);
    return *this;
}
RunCase& RunCase::leaves_no(const std::string& name) {
    absent_after.push_back(name);
    return *this;
}
RunCase& RunCase::keeps(const std::string& name) {
    // A name that is absent before the run must be absent after it, since both states are then "".
    unchanged.push_back(name);
    return *this;
}
RunCase& RunCase::keeps_folder() {
    folder_unchanged = true;
    return *this;
}
RunCase& RunCase::checked_also(std::function<void(const RunOutcome&, const ScratchDir&)> check) {
    extra_check = std::move(check);
    return *this;
}

// ---------------------------------------------------------------------------
// The runner

namespace {

// Mode, links, owner and size (no times) with the bytes of a file; "" for
// one that does not exist.
std::string file_state(const ScratchDir& dir, const std::string& name) {
    if (!dir.exists(name)) return "";
    const std::string path = dir.file(name);
    // The empty time style drops the timestamp, so rewriting the same bytes does not count as a
    // change. With -d a folder is listed as itself, not by its entries.
    return run_command("ls -ld --time-style=+ '" + path + "'").console + dir.read(name);
}

void expect_text(const TextCheck& check, const std::string& text, const std::string& what) {
    if (check.whole) {
        EXPECT_EQ(text, *check.whole) << what;
    }
    if (!check.head.empty()) {
        EXPECT_EQ(text.compare(0, check.head.size(), check.head), 0)
            << what << " should begin with\n" << check.head << "\nbut is\n" << text;
    }
    if (!check.tail.empty()) {
        // The size test must come first: for a text shorter than the tail the subtraction would
        // wrap around and compare() would throw.
        EXPECT_TRUE(text.size() >= check.tail.size() &&
                    text.compare(text.size() - check.tail.size(), check.tail.size(), check.tail) == 0)
            << what << " should end with\n" << check.tail << "\nbut is\n" << text;
    }
    for (const std::string& part : check.contains)
        EXPECT_NE(text.find(part), std::string::npos) << what << " should hold\n" << part << "\nbut is\n" << text;
    for (const std::string& part : check.lacks)
        EXPECT_EQ(text.find(part), std::string::npos) << what << " should not hold\n" << part << "\nbut is\n" << text;
}

std::vector<std::string> note_lines_of(const std::string& errors) {
    std::vector<std::string> notes;
    size_t at = 0;
    while (at < errors.size()) {
        size_t end = errors.find('\n', at);
        // A last line without a newline still counts; at then moves past the end and the loop
        // stops.
        if (end == std::string::npos) end = errors.size();
        const std::string line = errors.substr(at, end - at);
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind("Note: ", 0) == 0) notes.push_back(line);
        at = end + 1;
    }
    return notes;
}

std::string temporary_file_path() {
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base && *base ? base : "/tmp") + "/epifront-stderr-XXXXXX";
    // mkstemp creates the file and writes the chosen name over the X's in place, so path names a
    // real file that the caller must unlink.
    const int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    return path;
}

RunOutcome run_program_of(const RunCase& c, const ScratchDir& dir, const std::string& program) {
    // The command is wrapped from the inside out, for example: cd 'DIR' && ulimit -v 300000 &&
    // setpriv ... env A=1 timeout -k 5 10 'PROGRAM' ARGS. The limit has to be a separate shell
    // command before the program, because ulimit is a shell builtin and the program inherits what
    // it sets.
    std::string command = "'" + program + "' " + c.args;
    // timeout sends TERM at the limit and KILL five seconds later if the program is still running.
    if (c.time_limit_seconds > 0) command = "timeout -k 5 " + std::to_string(c.time_limit_seconds) + " " + command;
    const std::string environment = c.environment_of ? c.environment_of(dir) : std::string();
    if (!environment.empty()) command = "env " + environment + " " + command;
    // Only root can switch user this way, so under any other user the program simply runs as that
    // user.
    if (c.unprivileged && ::geteuid() == 0) command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    if (!c.shell_limit.empty()) command = c.shell_limit + " && " + command;
    command = "cd '" + dir.path() + "' && " + command;
    RunOutcome outcome;
    if (c.errors_into_console) {
        // The redirection binds to the last command of the && chain, so it covers the program but
        // not cd or the shell limit.
        const ProgramRun run = run_command(command + " 2>&1");
        outcome.exit_status = run.exit_status;
        outcome.console = run.console;
    } else {
        // Standard error in a file outside the folder, which then holds only
        // what the program leaves there.
        const std::string errors_path = temporary_file_path();
        const ProgramRun run = run_command(command + " 2>'" + errors_path + "'");
        outcome.exit_status = run.exit_status;
        outcome.console = run.console;
        outcome.errors = read_file(errors_path);
        ::unlink(errors_path.c_str());
    }
    // Only this name is read: a case that sends its results elsewhere gets "" here and needs a
    // file check.
    outcome.results = dir.exists("results.txt") ? dir.read("results.txt") : "";
    return outcome;
}

}  // namespace

std::string masked_console(const std::string& console, bool mask_input) {
    return mask_input ? mask_elapsed_time_and_input(console) : mask_elapsed_time(console);
}

std::map<std::string, std::string> folder_contents(const ScratchDir& dir) {
    std::map<std::string, std::string> contents;
    // A folder that cannot be opened yields an empty map, not an error.
    if (DIR* folder = opendir(dir.path().c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") contents[name] = dir.read(name);
        }
        closedir(folder);
    }
    return contents;
}

FolderSnapshot prepare_case(const RunCase& c, const ScratchDir& dir) {
    for (const auto& input : c.inputs) dir.write(input.first, input.second);
    for (const auto& preparation : c.preparations) preparation(dir);
    FolderSnapshot before;
    // kept[i] belongs to unchanged[i]; check_outcome() pairs them by index.
    for (const std::string& name : c.unchanged) before.kept.push_back(file_state(dir, name));
    if (c.folder_unchanged) before.folder = folder_contents(dir);
    return before;
}

void check_outcome(const RunCase& c, const RunOutcome& outcome, const ScratchDir& dir,
                   const FolderSnapshot& before) {
    // The empty branch keeps an unchecked status from reaching either comparison below.
    if (c.status_unchecked) {
    } else if (c.any_failing_status) {
        EXPECT_NE(outcome.exit_status, 0) << "console:\n" << outcome.console << "errors:\n" << outcome.errors;
    } else {
        EXPECT_EQ(outcome.exit_status, c.exit_status) << "console:\n" << outcome.console << "errors:\n"
                                                      << outcome.errors;
    }
    // Only the console is masked, so expected console text must carry the masks, while standard
    // error is compared as written.
    expect_text(c.console, masked_console(outcome.console, c.mask_input_echo), "the console");
    expect_text(c.errors, outcome.errors, "standard error");
    if (c.note_lines) {
        EXPECT_EQ(note_lines_of(outcome.errors), *c.note_lines) << outcome.errors;
    }
    for (const auto& f : c.files_after) {
        if (!dir.exists(f.first)) {
            ADD_FAILURE() << f.first << " should exist";
            // One failure is enough for a missing file; its text checks are skipped.
            continue;
        }
        expect_text(f.second, dir.read(f.first), f.first);
    }
    for (const std::string& name : c.absent_after) EXPECT_FALSE(dir.exists(name)) << name << " should not exist";
    // Comparing inside EXPECT_TRUE keeps the file's bytes out of the failure message, which then
    // names only the file.
    for (size_t i = 0; i < c.unchanged.size() && i < before.kept.size(); ++i)
        EXPECT_TRUE(file_state(dir, c.unchanged[i]) == before.kept[i]) << c.unchanged[i] << " changed";
    if (c.folder_unchanged) {
        EXPECT_EQ(folder_contents(dir), before.folder);
    }
    // Runs last, and also after failed checks above, since those are nonfatal.
    if (c.extra_check) c.extra_check(outcome, dir);
}

RunOutcome run_case(const RunCase& c, const ScratchDir& dir) {
    const FolderSnapshot before = prepare_case(c, dir);
    // A fatal assertion in a preparation returns only from that function, so the flag is tested
    // here to keep the program from running on a half-made folder. The caller then gets a default
    // outcome with status -1.
    if (::testing::Test::HasFatalFailure()) return {};
    const RunOutcome outcome = run_program_of(c, dir, c.program);
    check_outcome(c, outcome, dir, before);
    if (c.oracle) {
        ScratchDir oracle_dir;
        // Preparations run a second time here, so they must build the same contents on each call.
        // Whatever a caller's own folder held beyond the record is not carried over.
        prepare_case(c, oracle_dir);
        const RunOutcome oracle = run_program_of(c, oracle_dir, EPIFRONT_REFERENCE_BIN);
        EXPECT_EQ(oracle.exit_status, outcome.exit_status) << "the oracle:\n" << oracle.console;
        // Both sides are masked because the two runs take different times.
        EXPECT_EQ(masked_console(outcome.console, c.mask_input_echo), masked_console(oracle.console, c.mask_input_echo))
            << "the console against the oracle's";
        EXPECT_EQ(outcome.results, oracle.results) << "the results file against the oracle's";
    }
    return outcome;
}

RunOutcome run_case(const RunCase& c) {
    ScratchDir dir;
    return run_case(c, dir);
}

void run_cases(const std::vector<RunCase>& cases) {
    for (const RunCase& c : cases) {
        // The trace lasts for one loop pass, so failures carry the name of their own case only.
        SCOPED_TRACE(c.what);
        run_case(c);
    }
}
