// Preloaded into the program by the hostile-input test. When the program
// rewinds the file named in EPIFRONT_CHANGE_ON_REWIND ("grow:PATH" or
// "shrink:PATH", PATH absolute and without symbolic links) to its start, the
// file is changed first, once, the way a pipeline still writing the data file
// (or truncating it) would change it between the loader's two passes: "grow"
// appends a sample line, "shrink" cuts the file after its header line.

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool changed = false;

void change_before_rewind(int fd) {
    const char* setting = std::getenv("EPIFRONT_CHANGE_ON_REWIND");
    if (changed || !setting) return;
    const char* colon = std::strchr(setting, ':');
    if (!colon) return;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n < 0) return;
    target[n] = '\0';
    if (std::strcmp(target, colon + 1) != 0) return;
    changed = true;
    if (std::strncmp(setting, "grow:", 5) == 0) {
        const int out = ::open(target, O_WRONLY | O_APPEND);
        if (out < 0) return;
        if (::write(out, "1,1,1\n", 6) != 6) std::perror("change_on_rewind");
        ::close(out);
        return;
    }
    // Shrink: keep the header line only. pread leaves the reader's offset be.
    char head[4096];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    const void* line_end = got > 0 ? std::memchr(head, '\n', static_cast<size_t>(got)) : nullptr;
    if (!line_end) return;
    if (::truncate(target, static_cast<const char*>(line_end) - head + 1) != 0) std::perror("change_on_rewind");
}

using SeekFunction = off_t (*)(int, off_t, int);

off_t seek(const char* name, int fd, off_t offset, int whence) {
    if (offset == 0 && whence == SEEK_SET) change_before_rewind(fd);
    const auto real = reinterpret_cast<SeekFunction>(::dlsym(RTLD_NEXT, name));
    return real(fd, offset, whence);
}

}  // namespace

extern "C" off_t lseek(int fd, off_t offset, int whence) { return seek("lseek", fd, offset, whence); }
extern "C" off_t lseek64(int fd, off_t offset, int whence) { return seek("lseek64", fd, offset, whence); }
