#include "run/console/console_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>

#include "base/file_paths.h"

namespace {

// The one place both streams' text meets: held in memory until the file is
// open, then written a line at a time.
struct LogSink {
    std::mutex lock;
    bool holding = false;  // copying into `pending`, no file yet
    int fd = -1;
    std::string pending;
    int write_errno = 0;  // the first failed write; nothing more is tried
    std::string path;
    std::string part;  // the file being written when it is not `path` itself
    bool failure_told = false;  // the run ended on the write's failure, and said so
};

LogSink sink;

bool write_all(int fd, const char* text, size_t size, int& failure) {
    size_t written = 0;
    while (written < size) {
        const ssize_t got = ::write(fd, text + written, size - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failure = got < 0 ? errno : EIO;
            return false;
        }
        written += static_cast<size_t>(got);
    }
    return true;
}

// Writes the complete lines of `pending` (all of it when `everything`).
void drain_locked(bool everything) {
    if (sink.fd < 0 || sink.write_errno != 0) return;
    // rfind's npos + 1 is 0: no complete line yet.
    const size_t end = everything ? sink.pending.size() : sink.pending.rfind('\n') + 1;
    if (end == 0) return;
    if (!write_all(sink.fd, sink.pending.data(), end, sink.write_errno)) {
        sink.pending.clear();
        return;
    }
    sink.pending.erase(0, end);
}

void append(const char* text, size_t size) {
    std::lock_guard<std::mutex> guard(sink.lock);
    if (!sink.holding && sink.fd < 0) return;
    sink.pending.append(text, size);
    if (std::memchr(text, '\n', size)) drain_locked(false);
}

// A stream buffer with no buffer of its own: each piece goes on to the
// stream's own buffer at once, and to the sink beside it.
class CopyingBuffer : public std::streambuf {
public:
    explicit CopyingBuffer(std::streambuf* console) : console_(console) {}
    std::streambuf* console() const { return console_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char character = traits_type::to_char_type(c);
        append(&character, 1);
        return console_->sputc(character);
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        append(text, static_cast<size_t>(size));
        return console_->sputn(text, size);
    }
    int sync() override { return console_->pubsync(); }

private:
    std::streambuf* console_;
};

CopyingBuffer* out_copy = nullptr;
CopyingBuffer* err_copy = nullptr;

}  // namespace

void begin_console_copy() {
    if (out_copy) return;
    {
        std::lock_guard<std::mutex> guard(sink.lock);
        sink.holding = true;
    }
    out_copy = new CopyingBuffer(std::cout.rdbuf());
    err_copy = new CopyingBuffer(std::cerr.rdbuf());
    std::cout.rdbuf(out_copy);
    std::cerr.rdbuf(err_copy);
}

std::string run_log_part_path(const std::string& path) { return replacement_target(path) + ".part"; }

namespace {

Error log_error(const std::string& path, int error_number) {
    return Error{ErrorKind::io, "Cannot write the log file \"" + path + "\": " + std::strerror(error_number)};
}

// The file the log is written at: its .part, made afresh (one that a killed
// run left, or a link planted there, is removed first), with the permissions
// of the log it will replace; or `path` itself when that is no regular file.
int create_log(const std::string& path, std::string& part) {
    struct stat existing;
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        part.clear();
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    part = run_log_part_path(path);
    (void)::unlink(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 && exists) (void)::fchmod(fd, existing.st_mode & 07777);
    return fd;
}

}  // namespace

Failure open_run_log(const std::string& path, const std::string& head) {
    std::string part;
    const int fd = create_log(path, part);
    const int open_error = errno;
    std::lock_guard<std::mutex> guard(sink.lock);
    sink.holding = false;
    if (fd < 0) {
        sink.pending.clear();
        return log_error(path, open_error);
    }
    sink.fd = fd;
    sink.path = path;
    sink.part = part;
    sink.write_errno = 0;
    sink.failure_told = false;
    sink.pending.insert(0, head);
    drain_locked(false);
    if (sink.write_errno == 0) return std::nullopt;
    // Not even its head: the run ends here, and no half-made log is left.
    ::close(sink.fd);
    sink.fd = -1;
    if (!part.empty()) ::unlink(part.c_str());
    sink.failure_told = true;
    return log_error(path, sink.write_errno);
}

Failure finish_run_log(AtomicOutput& placed) {
    std::lock_guard<std::mutex> guard(sink.lock);
    drain_locked(false);
    // A full disk may only show when the data is forced out.
    if (sink.write_errno == 0 && sink.fd >= 0 && !sink.part.empty() && ::fsync(sink.fd) != 0) sink.write_errno = errno;
    if (sink.write_errno != 0) {
        sink.failure_told = true;
        return log_error(sink.path, sink.write_errno);
    }
    placed = AtomicOutput{};
    placed.path = sink.path;
    placed.temporary = sink.part;
    placed.label = "log file";
    placed.finished = sink.fd >= 0;
    placed.kept_when_dropped = true;
    // From here on the file is the log's, wherever it is.
    sink.part.clear();
    return std::nullopt;
}

void print_to_console_only(const std::string& text) {
    std::streambuf* console = out_copy ? out_copy->console() : std::cout.rdbuf();
    std::cout.flush();
    console->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    console->pubsync();
}

void forget_console_copy() {
    std::lock_guard<std::mutex> guard(sink.lock);
    sink.holding = false;
    sink.pending.clear();
}

void end_console_copy() {
    if (!out_copy) return;
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(out_copy->console());
    std::cerr.rdbuf(err_copy->console());
    int failure = 0;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(sink.lock);
        drain_locked(true);
        if (sink.fd >= 0 && ::close(sink.fd) != 0 && sink.write_errno == 0) sink.write_errno = errno;
        sink.fd = -1;
        sink.holding = false;
        sink.pending.clear();
        failure = sink.failure_told ? 0 : sink.write_errno;
        path = sink.path;
    }
    delete out_copy;
    delete err_copy;
    out_copy = nullptr;
    err_copy = nullptr;
    if (failure != 0)
        std::cerr << "The log file \"" << path << "\" is incomplete: " << std::strerror(failure) << std::endl;
}

void copy_to_run_log(const std::string& text) { append(text.data(), text.size()); }
