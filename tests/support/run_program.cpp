/*
 * Runs shell commands for end-to-end tests and gathers their exit status and output, with scratch
 * directories to run them in. run_in builds on run_command, which captures standard output through
 * a pipe, and adds standard error by way of a temporary file. The two masking functions then blank
 * the parts of a console that differ between otherwise equal runs.
 */
#include "support/run_program.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/epifront-test-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // Permissions come back first, because rm cannot empty a directory that a test has made
    // unwritable.
    const std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
}

void ScratchDir::write(const std::string& name, const std::string& content) const {
    write_file(file(name), content);
}

std::string ScratchDir::read(const std::string& name) const { return read_file(file(name)); }

bool ScratchDir::exists(const std::string& name) const {
    struct stat st;
    return ::stat(file(name).c_str(), &st) == 0;
}

// A file that cannot be opened reads as an empty string; ScratchDir::exists tells a missing file
// from an empty one.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

ProgramRun run_command(const std::string& shell_command) {
    ProgramRun run;
    FILE* pipe = popen(shell_command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen failed");
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.console.append(buffer, got);
    // Called only after the pipe is read to its end, since a command blocked on a full pipe would
    // keep pclose waiting.
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.exit_status = 128 + WTERMSIG(status);
    return run;
}

ProgramRun run_in(const std::string& dir, const std::string& program, const std::string& args) {
    const char* base = std::getenv("TMPDIR");
    std::string errors_path = std::string(base && *base ? base : "/tmp") + "/epifront-stderr-XXXXXX";
    const int fd = mkstemp(errors_path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    // The redirection follows args, so args may carry a redirection of standard output such as ">
    // data.csv".
    ProgramRun run = run_command("cd '" + dir + "' && '" + program + "' " + args + " 2>'" + errors_path + "'");
    run.errors = read_file(errors_path);
    ::unlink(errors_path.c_str());
    return run;
}

// "The total time: 1.25 seconds" becomes "The total time: <t> seconds". The last occurrence
// counts, and a console without the line comes back unchanged.
std::string mask_elapsed_time(const std::string& console) {
    const std::string key = "The total time: ";
    std::string out = console;
    const size_t at = out.rfind(key);
    if (at == std::string::npos) return out;
    const size_t begin = at + key.size();
    const size_t end = out.find(" seconds", begin);
    if (end == std::string::npos) return out;
    return out.replace(begin, end - begin, "<t>");
}

std::string mask_elapsed_time_and_input(const std::string& console) {
    const std::string echo = "Input file path: ";
    std::string out = mask_elapsed_time(console);
    const size_t at = out.find(echo);
    if (at == std::string::npos) return out;
    const size_t end = out.find('\n', at);
    // The newline stays; if the echo is the last line and has none, everything up to the end is
    // replaced.
    return out.replace(at, end - at, echo + "<infile>");
}
