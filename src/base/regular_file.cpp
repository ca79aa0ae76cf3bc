/*
 * Opens regular files for reading, reads them whole, and measures the memory at hand before a
 * large allocation. A RegularFile owns its descriptor from open until release or destruction, and
 * read_whole_file is built on it.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

RegularFile::Outcome RegularFile::open(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The type is then checked on
    // the descriptor, so the answer concerns the very file opened.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Outcome::cannot_open;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return Outcome::not_regular;
    size_ = static_cast<uint64_t>(st.st_size);
    return Outcome::opened;
}

int RegularFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

long long RegularFile::read_up_to(void* buffer, size_t count) {
    char* out = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < count) {
        // A read may return less than asked before the end, so the loop goes on until `count`
        // bytes or a read of zero.
        const ssize_t n = ::read(fd_, out + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long long>(got);
}

WholeRead read_whole_file(const std::string& path, std::string& text) {
    RegularFile file;
    if (file.open(path) != RegularFile::Outcome::opened) return WholeRead::cannot_open;
    text.assign(static_cast<size_t>(file.size()), '\0');
    // A file that shrank since open comes up short and counts as unreadable.
    if (file.read_up_to(text.data(), text.size()) != static_cast<long long>(text.size())) return WholeRead::cannot_read;
    return WholeRead::read;
}

uint64_t available_memory() {
    if (FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(meminfo);
        if (found) return static_cast<uint64_t>(kib) * 1024;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
    // With no figure at all, the largest value lets memory_suffices pass any need.
    if (pages <= 0 || page_size <= 0) return UINT64_MAX;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

bool memory_suffices(const std::string& path, uint64_t loci, uint64_t samples, uint64_t need, std::string& error) {
    const uint64_t available = available_memory();
    if (need <= available) return true;
    const uint64_t mib = uint64_t{1} << 20;
    // The need rounds up and the available memory down: 3.5 MiB against 3.2 reads as 4 against 3,
    // never as two equal figures.
    error = "The data file \"" + path + "\" holds " + std::to_string(loci) + " loci and " + std::to_string(samples) +
            " samples, which need " + std::to_string((need + mib - 1) / mib) + " MiB of memory; only " +
            std::to_string(available / mib) + " MiB are available";
    return false;
}
