#include "report/results_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "base/file_paths.h"

namespace {

// A file written directly (a FIFO, a terminal) gets each line as it ends,
// as a reader there expects; a replacement is put in place whole anyway.
void write_line(ResultsFile& file, const std::string& line) {
    AtomicOutput& output = file.output;
    if (!output.stream || output.failure) return;
    errno = 0;
    const bool written = write_atomic_output(output, line + "\n");
    if (written && output.temporary.empty() && std::fflush(output.stream) == EOF)
        output.failure = Error{ErrorKind::io, output_error_text(output, errno ? errno : EIO)};
}

// The folder in which a regular file at `path` is replaced, past a link.
std::string replacement_folder(const std::string& path) { return folder_of(replacement_target(path)); }

bool writable_folder(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool results_file_writable(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode)) return ::access(path.c_str(), W_OK) == 0;
        return S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0 && writable_folder(replacement_folder(path));
    }
    if (errno != ENOENT) return false;
    return writable_folder(replacement_folder(path));
}

Failure open_results_file(ResultsFile& file, const std::string& path) {
    open_atomic_output(file.output, path, "results file");
    return file.output.failure;
}

const Failure& results_file_failure(const ResultsFile& file) { return file.output.failure; }

namespace {

constexpr size_t NAME_WIDTH = 10;

// A name padded to its column; one that fills the column or more is followed
// by a single blank instead, so that it never runs into the next field (as
// rsIDs and chr:pos IDs of ten characters and more would).
void put_name(std::ostringstream& row, const std::string& name) {
    if (name.size() >= NAME_WIDTH) row << name << ' ';
    else row << std::setw(NAME_WIDTH) << name;
}

}  // namespace

std::string format_row(const std::string& first, const std::string& second, double a, double b) {
    std::ostringstream row;
    row << std::left;
    put_name(row, first);
    put_name(row, second);
    row << std::setw(20) << a << std::setw(20) << b;
    return row.str();
}

namespace {

std::string format_head(const char* third, const char* fourth) {
    std::ostringstream row;
    row << std::left << std::setw(10) << "Loci 1" << std::setw(10) << "Loci 2" << std::setw(20) << third
        << std::setw(20) << fourth;
    return row.str();
}

}  // namespace

void write_nondominated_head(ResultsFile& file) {
    write_line(file, "The nondominated results:");
    write_line(file, format_head("K2 score", "AIC score"));
}

void write_final_table_head(ResultsFile& file) {
    write_line(file, "");
    write_line(file, "The final results:");
    write_line(file, format_head("Chi-square score", "Pvalue"));
}

void write_interaction_table_head(ResultsFile& file) {
    write_line(file, "");
    write_line(file, "The interaction results:");
    write_line(file, format_head("LRT statistic", "Pvalue"));
}

void write_row(ResultsFile& file, const std::string& first, const std::string& second, double a, double b) {
    write_line(file, format_row(first, second, a, b));
}

namespace {

// A file with a failed write is abandoned, never ended by `end_output`.
Failure end_results_file(ResultsFile& file, bool (*end_output)(AtomicOutput&)) {
    if (!file.output.stream) return file.output.failure;
    if (file.output.failure) {
        abandon_results_file(file);
        return file.output.failure;
    }
    end_output(file.output);
    return file.output.failure;
}

}  // namespace

Failure close_results_file(ResultsFile& file) { return end_results_file(file, commit_atomic_output); }

Failure finish_results_file(ResultsFile& file) { return end_results_file(file, finish_atomic_output); }

void abandon_results_file(ResultsFile& file) { abandon_atomic_output(file.output); }
