#include "base/atomic_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "base/file_paths.h"

namespace {

// The temporaries this process holds. An interrupt takes the lock and never
// gives it back: the process ends with it.
std::mutex live_lock;
std::set<std::string> live_temporaries;
bool placed_all = false;

// For "out/res.txt" this gives "out/.res.txt.tmp-". remove_stale_temporaries builds the same
// prefix itself, so the two must change together.
std::string temporary_stem(const std::string& target) {
    return folder_of(target) + "/." + name_of(target) + ".tmp-";
}

// A new file beside `target`, created with the permissions that a plain
// create would give (the umask applies) or, when `target` exists, with its
// permissions.
int create_temporary(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    const std::string stem = temporary_stem(target) + std::to_string(::getpid()) + "-";
    // A name can be taken by a leftover of an earlier process with the same id. The counter moves
    // on with each attempt, so a retry tries a new name; any error but EEXIST ends the loop with
    // errno intact for the caller.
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

// A rename changes the folder, not the file, so the folder needs its own fsync for the new name to
// survive a power loss. Best effort: the file is already in place, and a failure here is not
// reported.
void sync_folder(const std::string& path) {
    const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool fail(AtomicOutput& output, int error_number) {
    if (!output.failure) output.failure = Error{ErrorKind::io, output_error_text(output, error_number ? error_number : EIO)};
    return false;
}

// The temporary is no longer this process's: placed or removed. The caller
// holds live_lock.
void forget_temporary(AtomicOutput& output) {
    if (!output.temporary.empty()) live_temporaries.erase(output.temporary);
    output.temporary.clear();
    if (output.lock_fd >= 0) ::close(output.lock_fd);
    output.lock_fd = -1;
}

}  // namespace

std::string output_error_text(const AtomicOutput& output, int error_number) {
    return "Cannot write the " + output.label + " \"" + output.path + "\": " + std::strerror(error_number);
}

bool open_atomic_output(AtomicOutput& output, const std::string& path, const std::string& label) {
    // The reset closes nothing, so an output that is used again must have been placed or abandoned
    // first.
    output = AtomicOutput{};
    output.path = path;
    output.label = label;
    struct stat st;
    // stat follows links, so a link to a regular file counts as replaceable, and so does a link
    // whose target is missing. Errors other than ENOENT take the direct way, where fopen reports
    // the reason.
    const bool replaceable = ::stat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
    if (!replaceable) {
        output.stream = std::fopen(path.c_str(), "w");
        return output.stream ? true : fail(output, errno);
    }
    // Held from the creation to the insertion, so that remove_live_temporaries cannot run while a
    // file exists that the set does not list.
    std::lock_guard<std::mutex> guard(live_lock);
    const int fd = create_temporary(replacement_target(path), output.temporary);
    if (fd < 0) return fail(output, errno);
    live_temporaries.insert(output.temporary);
    // The lock lives on the open file, which the duplicate keeps open after
    // the stream is closed.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    output.lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    output.stream = ::fdopen(fd, "w");
    if (!output.stream) {
        const int error_number = errno;
        ::close(fd);
        forget_temporary(output);
        return fail(output, error_number);
    }
    return true;
}

bool write_atomic_output(AtomicOutput& output, const std::string& text) {
    if (output.failure) return false;
    if (!output.stream) return fail(output, EBADF);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), output.stream) != text.size()) return fail(output, errno);
    return true;
}

bool finish_atomic_output(AtomicOutput& output) {
    if (output.finished) return true;
    if (!output.stream) return !output.failure ? fail(output, EBADF) : false;
    errno = 0;
    bool written = !output.failure && std::fflush(output.stream) == 0;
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
    output.finished = true;
    return true;
}

namespace {

bool place_holding_the_lock(AtomicOutput& output) {
    if (!output.finished) return !output.failure ? fail(output, EBADF) : false;
    output.finished = false;
    if (output.temporary.empty()) return true;
    const std::string target = replacement_target(output.path);
    if (::rename(output.temporary.c_str(), target.c_str()) != 0) {
        fail(output, errno);
        if (!output.kept_when_dropped) ::unlink(output.temporary.c_str());
        forget_temporary(output);
        return false;
    }
    forget_temporary(output);
    sync_folder(target);
    return true;
}

}  // namespace

bool place_atomic_output(AtomicOutput& output) {
    std::lock_guard<std::mutex> guard(live_lock);
    return place_holding_the_lock(output);
}

bool commit_atomic_output(AtomicOutput& output) { return finish_atomic_output(output) && place_atomic_output(output); }

namespace {

// What an output replaced while the outputs are put in place together: the
// earlier file, kept under a temporary's name by a second link until every
// output is in place, so that a rename that fails after others succeeded
// can give the earlier files back.
struct Replaced {
    std::string target;
    std::string earlier;  // the earlier file's second link; empty when there was none
    bool placed = false;
};

Replaced keep_earlier(const AtomicOutput& output) {
    Replaced replaced;
    if (output.temporary.empty()) return replaced;
    replaced.target = replacement_target(output.path);
    struct stat existing;
    if (::lstat(replaced.target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return replaced;
    const std::string earlier = output.temporary + "-earlier";
    // A link is all it costs; where none can be made (a file system without
    // them), that output alone cannot be given back.
    if (::link(replaced.target.c_str(), earlier.c_str()) == 0) {
        replaced.earlier = earlier;
        live_temporaries.insert(earlier);
    }
    return replaced;
}

void forget_earlier(const Replaced& replaced) {
    if (replaced.earlier.empty()) return;
    ::unlink(replaced.earlier.c_str());
    live_temporaries.erase(replaced.earlier);
}

// The outputs already in place go back to their earlier files (or away,
// where there was none).
void give_back(const std::vector<Replaced>& replaced) {
    for (const Replaced& r : replaced) {
        if (!r.placed) {
            forget_earlier(r);
            continue;
        }
        if (!r.earlier.empty()) {
            if (::rename(r.earlier.c_str(), r.target.c_str()) == 0) live_temporaries.erase(r.earlier);
            else forget_earlier(r);
        } else {
            ::unlink(r.target.c_str());
        }
        sync_folder(r.target);
    }
}

}  // namespace

Failure place_atomic_outputs(const std::vector<AtomicOutput*>& outputs) {
    std::lock_guard<std::mutex> guard(live_lock);
    std::vector<Replaced> replaced;
    for (size_t i = 0; i < outputs.size(); ++i) {
        replaced.push_back(keep_earlier(*outputs[i]));
        if (place_holding_the_lock(*outputs[i])) {
            replaced.back().placed = !replaced.back().target.empty();
            continue;
        }
        give_back(replaced);
        for (size_t rest = i + 1; rest < outputs.size(); ++rest) {
            AtomicOutput& other = *outputs[rest];
            if (!other.temporary.empty() && !other.kept_when_dropped) ::unlink(other.temporary.c_str());
            forget_temporary(other);
            other.finished = false;
        }
        return outputs[i]->failure;
    }
    for (const Replaced& r : replaced) forget_earlier(r);
    placed_all = true;
    return std::nullopt;
}

// A plain bool written under live_lock. Once remove_live_temporaries has taken that lock for good,
// no placement can change it any more.
bool outputs_placed() { return placed_all; }

void abandon_atomic_output(AtomicOutput& output) {
    std::lock_guard<std::mutex> guard(live_lock);
    if (output.stream) {
        std::fclose(output.stream);
        output.stream = nullptr;
    }
    output.finished = false;
    if (!output.temporary.empty() && !output.kept_when_dropped) ::unlink(output.temporary.c_str());
    forget_temporary(output);
}

void remove_live_temporaries() {
    // Never unlocked: the process ends holding it, so that nothing is put
    // in place or started after the temporaries are gone.
    live_lock.lock();
    for (const std::string& temporary : live_temporaries) ::unlink(temporary.c_str());
    live_temporaries.clear();
}

int remove_stale_temporaries(const std::string& path) {
    const std::string target = replacement_target(path);
    const std::string prefix = "." + name_of(target) + ".tmp-";
    const std::string folder = folder_of(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // .<name>.tmp-<pid>-<n>: a process of this machine that still
        // exists may be writing it (an earlier version did not lock it);
        // one of another machine sharing the folder holds its lock.
        char* end = nullptr;
        // In ".res.txt.tmp-4321-0" the number after the prefix is 4321 and `end` stops at the
        // second dash. Names without a positive number and a dash there are not ours to remove.
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || !end || *end != '-' || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. A refusal for lack
        // of permission also means that it does, so only ESRCH goes on.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string stale = folder + "/" + name;
        // O_NONBLOCK keeps a FIFO of that name from stalling the open, and O_NOFOLLOW refuses a
        // link.
        const int fd = ::open(stale.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // The lock comes before the unlink: failing to get it means that a writer still holds the
        // file.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(stale.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
