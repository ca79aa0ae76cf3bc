#pragma once
// The fuzz targets hand their input to the real readers as a file: an
// in-memory file (memfd) rewritten for every input and opened by its
// /proc/self/fd path, so that no run touches the disk.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class FuzzFile {
public:
    explicit FuzzFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    // Makes the file hold exactly these bytes.
    void set(const uint8_t* data, size_t size) {
        if (::ftruncate(fd_, 0) != 0) fail("ftruncate");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) fail("pwrite");
            done += static_cast<size_t>(n);
        }
    }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] static void fail(const char* what) {
        std::perror(what);
        std::abort();
    }
    int fd_;
    std::string path_;
};

// A broken property: say which, then crash so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// The columns of a line split at runs of blanks and tabs, as the oracles of
// the whitespace-separated readers see them.
inline std::vector<std::string> whitespace_columns(const std::string& line) {
    std::vector<std::string> columns;
    std::string column;
    for (char ch : line + ' ') {
        if (ch == ' ' || ch == '\t') {
            if (!column.empty()) columns.push_back(column);
            column.clear();
        } else {
            column += ch;
        }
    }
    return columns;
}
