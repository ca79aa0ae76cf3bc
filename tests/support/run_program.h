#pragma once
// Runs the real programs in scratch directories for end-to-end tests.

#include <string>

struct ProgramRun {
    int exit_status = -1;  // exit code, or 128 + signal
    std::string console;   // standard output
    std::string errors;    // standard error (run_in only)
};

// A fresh empty directory under the system's temporary directory, removed by
// the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// Runs a shell command and returns what it writes to standard output.
ProgramRun run_command(const std::string& shell_command);

// Runs `program` with `args` (already shell-quoted where needed) with `dir` as
// its working directory; its standard error is kept apart, in a file outside
// `dir`, so that the folder holds only what the program leaves there.
ProgramRun run_in(const std::string& dir, const std::string& program, const std::string& args = "");

// The console with the value of the total-time line replaced by "<t>".
std::string mask_elapsed_time(const std::string& console);

// The console with the elapsed time masked and the input path's echo
// replaced by "<infile>": the lines in which runs of the same data given in
// different formats may differ.
std::string mask_elapsed_time_and_input(const std::string& console);
