#include "base/atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/file_paths.h"

namespace {

// A new file beside `target`, created with the permissions that a plain
// create would give (the umask applies) or, when `target` exists, with its
// permissions.
int create_temporary(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    const std::string stem = folder_of(target) + "/." + name_of(target) + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (exists) (void)::fchmod(fd, existing.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    temporary.clear();
    return -1;
}

void sync_folder(const std::string& path) {
    const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool fail(AtomicOutput& output, int error_number) {
    if (output.error.empty()) output.error = output_error_text(output, error_number ? error_number : EIO);
    return false;
}

}  // namespace

std::string output_error_text(const AtomicOutput& output, int error_number) {
    return "Cannot write the " + output.label + " \"" + output.path + "\": " + std::strerror(error_number);
}

bool open_atomic_output(AtomicOutput& output, const std::string& path, const std::string& label) {
    output = AtomicOutput{};
    output.path = path;
    output.label = label;
    struct stat st;
    const bool replaceable = ::stat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
    if (!replaceable) {
        output.stream = std::fopen(path.c_str(), "w");
        return output.stream ? true : fail(output, errno);
    }
    const int fd = create_temporary(replacement_target(path), output.temporary);
    if (fd < 0) return fail(output, errno);
    output.stream = ::fdopen(fd, "w");
    if (!output.stream) {
        const int error_number = errno;
        ::close(fd);
        abandon_atomic_output(output);
        return fail(output, error_number);
    }
    return true;
}

bool write_atomic_output(AtomicOutput& output, const std::string& text) {
    if (!output.error.empty()) return false;
    if (!output.stream) return fail(output, EBADF);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), output.stream) != text.size()) return fail(output, errno);
    return true;
}

bool commit_atomic_output(AtomicOutput& output) {
    if (!output.stream) return output.error.empty() ? fail(output, EBADF) : false;
    errno = 0;
    bool written = output.error.empty() && std::fflush(output.stream) == 0;
    // A full disk may only show when the data is forced out.
    if (written && !output.temporary.empty() && ::fsync(fileno(output.stream)) != 0) written = false;
    const int flush_error = errno;
    const bool closed = std::fclose(output.stream) == 0;
    const int close_error = errno;
    output.stream = nullptr;
    if (!written || !closed) {
        fail(output, !written ? flush_error : close_error);
        abandon_atomic_output(output);
        return false;
    }
    if (output.temporary.empty()) return true;
    const std::string target = replacement_target(output.path);
    if (::rename(output.temporary.c_str(), target.c_str()) != 0) {
        fail(output, errno);
        abandon_atomic_output(output);
        return false;
    }
    output.temporary.clear();
    sync_folder(target);
    return true;
}

void abandon_atomic_output(AtomicOutput& output) {
    if (output.stream) {
        std::fclose(output.stream);
        output.stream = nullptr;
    }
    if (!output.temporary.empty()) {
        ::unlink(output.temporary.c_str());
        output.temporary.clear();
    }
}
