/*
 * Compares the device and inode behind the two descriptors, and strips leading line ends from a
 * failure line.
 */
#include "run/console/failure_echo.h"

#include <sys/stat.h>
#include <unistd.h>

std::string failure_line_for_errors(const std::string& line, bool streams_are_one_file) {
    if (streams_are_one_file) return std::string();
    const size_t begin = line.find_first_not_of('\n');
    return begin == std::string::npos ? std::string() : line.substr(begin);
}

bool output_and_errors_are_one_file() {
    struct stat out, err;
    // A closed descriptor fails fstat and counts as separate, so the line is still echoed.
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}
