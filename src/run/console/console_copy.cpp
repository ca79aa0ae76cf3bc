#include "run/console/console_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>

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

Failure open_run_log(const std::string& path, const std::string& head) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int open_error = errno;
    std::lock_guard<std::mutex> guard(sink.lock);
    sink.holding = false;
    if (fd < 0) {
        sink.pending.clear();
        return Error{ErrorKind::io, "Cannot write the log file \"" + path + "\": " + std::strerror(open_error)};
    }
    sink.fd = fd;
    sink.path = path;
    sink.pending.insert(0, head);
    drain_locked(false);
    return std::nullopt;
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
        failure = sink.write_errno;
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
