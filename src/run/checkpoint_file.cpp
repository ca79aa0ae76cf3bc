/*
 * Checks that a checkpoint path is usable, and loads, saves and removes the checkpoint there. A
 * scan's start carries an identity made from the genotype data and the settings that affect
 * results; a saved file is resumed only if it decodes, its identity agrees and its number of pairs
 * is the expected one. A missing file means a fresh start, while one that exists but cannot be
 * used is refused with a line saying why. Failures come back as text for the caller to report.
 */
#include "run/checkpoint_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/atomic_output.h"
#include "base/file_paths.h"
#include "base/text.h"
#include "data/genotype_fingerprint.h"

namespace {

// Both paths name one place, whether or not a file is there yet.
bool same_place(const std::string& a, const std::string& b) {
    if (same_file(a, b)) return true;
    char folder_a[PATH_MAX], folder_b[PATH_MAX];
    // realpath needs an existing path, so the folders are resolved and the last names compared as
    // text. If both folders resolve to /data, then x.ckpt and /data/x.ckpt are one place even
    // before the file exists. A folder that cannot be resolved gives false.
    return name_of(a) == name_of(b) && ::realpath(folder_of(a).c_str(), folder_a) &&
           ::realpath(folder_of(b).c_str(), folder_b) && std::strcmp(folder_a, folder_b) == 0;
}

// Whether new files can be made in the checkpoint's folder, found out by
// making one: permissions, a read-only mount and a missing folder alike.
int probe_folder(const std::string& path) {
    const std::string probe = folder_of(path) + "/." + name_of(path) + ".probe-" + std::to_string(::getpid());
    // O_EXCL makes the open fail if the name is taken, so the probe never opens, and then deletes,
    // a file that was already there.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

}  // namespace

CheckpointIdentity checkpoint_identity(const GenotypeData& data, const Parameters& params) {
    CheckpointIdentity identity;
    identity.locus_count = data.locus_count;
    identity.sample_count = data.sample_count;
    identity.genotypes = genotype_fingerprint(data);
    identity.locus_names = locus_names_fingerprint(data);
    // The threshold of the screen and the AIC's treatment of missing calls.
    // The order is always 2; the thread count, the progress lines and the
    // paths do not change the results.
    identity.settings.emplace_back("alpha", exact_number_text(params.alpha));
    // An unset value is recorded as the default it stands for, so leaving the setting out and
    // naming "keep" give the same identity.
    identity.settings.emplace_back("aic_missing", params.aic_missing.empty() ? "keep" : params.aic_missing);
    return identity;
}

// Returns the line to show, or an empty string when the path can be used. The probe comes last, so
// nothing is created for a path already turned down.
std::string checkpoint_path_problem(const Parameters& params, const std::vector<std::string>& data_files) {
    const std::string& path = params.checkpoint;
    struct stat st;
    // A failing stat is no problem yet: before the first save there is usually no file, and a
    // missing folder shows up in the probe.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "Cannot use the checkpoint " + quoted(path) + ": it is a folder";
        if (!S_ISREG(st.st_mode)) return "Cannot use the checkpoint " + quoted(path) + ": it is not a regular file";
    }
    // The checkpoint is removed at the end of the run, so it may name none
    // of the run's outputs either.
    const std::pair<const char*, const std::string*> outputs[] = {{"results file", &params.outfile},
                                                                  {"tsv file", &params.tsv}};
    // An empty path is an output that was not asked for, and is passed over.
    for (const auto& output : outputs)
        if (!output.second->empty() && same_place(path, *output.second))
            return "The checkpoint " + quoted(path) + " is the " + output.first + " " + quoted(*output.second);
    // Each save replaces the file at the path whole, so a data file named here would be lost.
    for (const std::string& data_file : data_files)
        if (same_place(path, data_file))
            return "The checkpoint " + quoted(path) + " is the data file " + quoted(data_file);
    if (const int error = probe_folder(path))
        return "Cannot write the checkpoint " + quoted(path) + ": " + std::strerror(error);
    return std::string();
}

// On RESUME `out` holds the checkpoint; on REFUSED `line` says why. `out` is filled before the
// identity is compared, so its contents count only on RESUME.
CheckpointLoad load_checkpoint(const std::string& path, const CheckpointIdentity& identity, int64_t combinations,
                               Checkpoint& out, std::string& line) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the
    // regular-file check then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as absent. Other errors, such as denied permission, are
        // refused, so the scan does not start afresh over a checkpoint it could not read.
        if (errno == ENOENT) return CheckpointLoad::ABSENT;
        line = "Cannot read the checkpoint " + quoted(path) + ": " + std::strerror(errno);
        return CheckpointLoad::REFUSED;
    }
    std::string bytes;
    struct stat st;
    bool readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[1 << 16];
    // A read of 0 is the end of the file. One broken off by a signal is tried again, and any other
    // error ends the loop.
    for (ssize_t got; readable && (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            readable = false;
        } else {
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }
    // Kept before close, which may change errno.
    const int read_error = errno;
    ::close(fd);
    if (!readable) {
        line = "Cannot read the checkpoint " + quoted(path) + ": " + std::strerror(read_error ? read_error : EIO);
        return CheckpointLoad::REFUSED;
    }
    const std::string damage = decode_checkpoint(bytes, out);
    if (!damage.empty()) {
        line = "The checkpoint " + quoted(path) + " is damaged: " + damage;
        return CheckpointLoad::REFUSED;
    }
    // Compared only after decoding succeeded, since the identity comes out of the decoded bytes.
    const std::string mismatch = identity_mismatch(out.identity, identity);
    if (!mismatch.empty()) {
        line = "The checkpoint " + quoted(path) + " " + mismatch;
        return CheckpointLoad::REFUSED;
    }
    // Same data, so the same number of pairs; checked all the same, since
    // the ranges are read against it.
    if (out.combinations != combinations) {
        line = "The checkpoint " + quoted(path) + " is damaged: its number of pairs does not fit its number of loci";
        return CheckpointLoad::REFUSED;
    }
    return CheckpointLoad::RESUME;
}

// `start` is ready for a fresh scan before anything is loaded, so an empty checkpoint path and a
// missing file both return ABSENT with nothing left to fill in.
CheckpointLoad scan_start(const Parameters& params, const GenotypeData& data, int64_t combinations, Checkpoint& start,
                          std::string& line) {
    start = Checkpoint{};
    start.identity = checkpoint_identity(data, params);
    start.combinations = combinations;
    if (params.checkpoint.empty()) return CheckpointLoad::ABSENT;
    // Loaded apart from `start`, so that a refused file's contents never reach it.
    Checkpoint saved;
    const CheckpointLoad loaded = load_checkpoint(params.checkpoint, start.identity, combinations, saved, line);
    if (loaded == CheckpointLoad::RESUME) start = std::move(saved);
    return loaded;
}

std::string resume_line(const std::string& path, const Checkpoint& start) {
    return "Resuming from the checkpoint " + quoted(path) + ": " + std::to_string(scored_count(start.scored)) + " of " +
           std::to_string(start.combinations) + " pairs already scored";
}

bool save_checkpoint(const std::string& path, const Checkpoint& checkpoint, std::string& error) {
    AtomicOutput output;
    // The steps stop at the first failure, and the commit comes last, so a write that fails never
    // gets as far as replacing the previous checkpoint.
    if (!open_atomic_output(output, path, "checkpoint") || !write_atomic_output(output, encode_checkpoint(checkpoint)) ||
        !commit_atomic_output(output)) {
        // Taken before the output is abandoned, while it still holds the failed step's message.
        error = output.error;
        abandon_atomic_output(output);
        return false;
    }
    return true;
}

bool remove_checkpoint(const std::string& path, std::string& error) {
    // A file already gone is success: a run that ends before its first save has none to remove.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = "Cannot remove the checkpoint " + quoted(path) + ": " + std::strerror(errno);
    return false;
}
