#include "report/results_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace {

std::string parent_folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void write_line(ResultsFile& file, const std::string& line) {
    if (!file.stream || !file.error.empty()) return;
    errno = 0;
    if (std::fputs(line.c_str(), file.stream) == EOF || std::fputc('\n', file.stream) == EOF ||
        std::fflush(file.stream) == EOF) {
        file.error = std::string("Cannot write the results file \"") + file.path + "\": " +
                     std::strerror(errno ? errno : EIO);
    }
}

}  // namespace

bool results_file_writable(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) && ::access(path.c_str(), W_OK) == 0;
    if (errno != ENOENT) return false;
    const std::string folder = parent_folder(path);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool open_results_file(ResultsFile& file, const std::string& path) {
    file.path = path;
    file.stream = std::fopen(path.c_str(), "w");
    if (!file.stream) {
        file.error = "Cannot write the results file \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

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

void write_row(ResultsFile& file, const std::string& first, const std::string& second, double a, double b) {
    write_line(file, format_row(first, second, a, b));
}

bool close_results_file(ResultsFile& file) {
    if (!file.stream) return file.error.empty();
    if (std::fclose(file.stream) != 0 && file.error.empty())
        file.error = "Cannot write the results file \"" + file.path + "\": " + std::strerror(errno);
    file.stream = nullptr;
    return file.error.empty();
}
