#include "base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_paths.h"

LockOutcome take_place_lock(const std::string& path, PlaceLock& lock, std::string& holder, int& error_number) {
    const std::string target = replacement_target(path);
    lock = PlaceLock{};
    lock.lock_path = folder_of(target) + "/." + name_of(target) + ".lock";
    // The holder removes the file as it lets go: a lock taken on a file
    // that is gone by then would be no lock, so the file must still be the
    // one at the path once it is locked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lock.lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            error_number = errno;
            return LockOutcome::failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            char text[32];
            const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
            ::close(fd);
            if (why != EWOULDBLOCK) {
                error_number = why;
                return LockOutcome::failed;
            }
            holder.clear();
            for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) holder += text[i];
            return LockOutcome::held;
        }
        struct stat held, now;
        if (::fstat(fd, &held) == 0 && ::stat(lock.lock_path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino) {
            // Were this to fail, the lock would hold all the same; only the
            // message of a second run would lack the process id.
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
            lock.fd = fd;
            return LockOutcome::taken;
        }
        ::close(fd);
    }
    error_number = EAGAIN;
    return LockOutcome::failed;
}

void release_place_lock(PlaceLock& lock) {
    if (lock.fd < 0) return;
    ::unlink(lock.lock_path.c_str());
    ::close(lock.fd);
    lock.fd = -1;
}
