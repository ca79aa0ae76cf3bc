/*
 * Ties a checkpoint to its path on disk: locks it, reads and matches it, replaces it and deletes
 * it. scan_start first builds the state of a fresh run, identity included, and swaps in the saved
 * one when load_checkpoint finds a file that matches. The decoding and the comparison of
 * identities give phrases, which are completed here into messages that name the path. A file that
 * does not exist is no failure, neither for loading nor for removing.
 */
#include "run/checkpoint/checkpoint_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/atomic_output.h"
#include "base/file_paths.h"
#include "base/text.h"
#include "data/genotype_fingerprint.h"
#include "run/settings/settings_table.h"

CheckpointIdentity checkpoint_identity(const GenotypeData& data, const Parameters& params) {
    CheckpointIdentity identity;
    identity.locus_count = data.locus_count;
    identity.sample_count = data.sample_count;
    identity.genotypes = genotype_fingerprint(data);
    identity.locus_names = locus_names_fingerprint(data);
    // The settings that change the results file; the order is always 2,
    // and the thread count, the progress lines and the paths do not.
    identity.settings = fingerprint_settings(params);
    return identity;
}

Failure lock_checkpoint(const std::string& path, CheckpointLock& lock) {
    if (path.empty()) return std::nullopt;
    std::string holder;
    int error = 0;
    // The outcomes taken and held return from inside the switch; failed leaves it for the message
    // below, which uses the error number from take_place_lock.
    switch (take_place_lock(path, lock.lock, holder, error)) {
        case LockOutcome::taken: return std::nullopt;
        case LockOutcome::held:
            return Error{ErrorKind::io, "The checkpoint " + quoted(path) + " is in use by another run" +
                              (holder.empty() ? std::string() : " (process " + holder + ")") +
                              ": let it end, or give this run a checkpoint of its own"};
        case LockOutcome::failed: break;
    }
    return Error{ErrorKind::io, "Cannot lock the checkpoint " + quoted(path) + ": " + std::strerror(error)};
}

Failure load_checkpoint(const std::string& path, const CheckpointIdentity& identity, int64_t combinations,
                        Checkpoint& out, bool& found) {
    found = false;
    // Opening a FIFO for reading would wait for a writer without O_NONBLOCK; with it the open
    // returns, and the S_ISREG test below then refuses whatever is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return Error{ErrorKind::io, "Cannot read the checkpoint " + quoted(path) + ": " + std::strerror(errno)};
    }
    std::string bytes;
    struct stat st;
    bool readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[1 << 16];
    // Ends at the end of the file (0) or at a read error; a read that a signal interrupted is
    // tried again.
    for (ssize_t got; readable && (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            readable = false;
        } else {
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }
    // Kept before close, which may change errno. Where it is zero, the message falls back to EIO.
    const int read_error = errno;
    ::close(fd);
    if (!readable)
        return Error{ErrorKind::io,
                     "Cannot read the checkpoint " + quoted(path) + ": " + std::strerror(read_error ? read_error : EIO)};
    if (Failure damage = decode_checkpoint(bytes, out))
        return Error{damage->kind, "The checkpoint " + quoted(path) + " is damaged: " + damage->message};
    // Compared before the number of pairs, so that a checkpoint of another data set is reported as
    // a mismatch and not as damage.
    const std::string mismatch = identity_mismatch(out.identity, identity);
    if (!mismatch.empty()) return Error{ErrorKind::inconsistent_input, "The checkpoint " + quoted(path) + " " + mismatch};
    // Same data, so the same number of pairs; checked all the same, since
    // the ranges are read against it.
    if (out.combinations != combinations)
        return Error{ErrorKind::malformed_input,
                     "The checkpoint " + quoted(path) + " is damaged: its number of pairs does not fit its number of loci"};
    // Set at the very end: after a refusal `found` is false although `out` may already hold what
    // was decoded.
    found = true;
    return std::nullopt;
}

Failure scan_start(const Parameters& params, const GenotypeData& data, int64_t combinations, Checkpoint& start,
                   bool& resumed) {
    resumed = false;
    start = Checkpoint{};
    // Filled in even without a checkpoint path, so `start` describes this run in every case.
    start.identity = checkpoint_identity(data, params);
    start.combinations = combinations;
    if (params.checkpoint.empty()) return std::nullopt;
    // Loaded into a separate object because load_checkpoint overwrites its output even when it
    // refuses; `start` stays the fresh state until the saved one is known to match.
    Checkpoint saved;
    if (Failure refusal = load_checkpoint(params.checkpoint, start.identity, combinations, saved, resumed))
        return refusal;
    if (resumed) start = std::move(saved);
    return std::nullopt;
}

std::string resume_line(const std::string& path, const Checkpoint& start) {
    return "Resuming from the checkpoint " + quoted(path) + ": " + std::to_string(scored_count(start.scored)) + " of " +
           std::to_string(start.combinations) + " pairs already scored";
}

Failure save_checkpoint(const std::string& path, const Checkpoint& checkpoint) {
    AtomicOutput output;
    // Each step runs if the one before it succeeded, and the first failure leads to the abandon,
    // so a partial file is not committed over the earlier checkpoint.
    if (!open_atomic_output(output, path, "checkpoint") || !write_atomic_output(output, encode_checkpoint(checkpoint)) ||
        !commit_atomic_output(output)) {
        abandon_atomic_output(output);
        return output.failure;
    }
    return std::nullopt;
}

Failure remove_checkpoint(const std::string& path) {
    // ENOENT counts as success: a run that ends before its first save has no file to remove.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
    return Error{ErrorKind::io, "Cannot remove the checkpoint " + quoted(path) + ": " + std::strerror(errno)};
}
