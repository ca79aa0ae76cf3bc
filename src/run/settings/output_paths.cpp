#include "run/settings/output_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/atomic_output.h"
#include "base/file_paths.h"
#include "base/text.h"
#include "report/results_file.h"

namespace {

using P = Parameters;

// Whether new files can be made in the checkpoint's folder, found out by
// making one: permissions, a read-only mount and a missing folder alike.
int probe_folder(const std::string& path) {
    const std::string probe = folder_of(path) + "/." + name_of(path) + ".probe-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

// A checkpoint is read back, so it must be a regular file when it exists.
Failure checkpoint_file_problem(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Error{ErrorKind::io, "Cannot use the checkpoint " + quoted(path) + ": it is a folder"};
        if (!S_ISREG(st.st_mode))
            return Error{ErrorKind::io, "Cannot use the checkpoint " + quoted(path) + ": it is not a regular file"};
    }
    return std::nullopt;
}

// Two settings that name one file: the settings do not fit together.
Error same_file(const std::string& line) { return Error{ErrorKind::inconsistent_input, line}; }

const OutputFile* output_file(const char* label) {
    for (const OutputFile& output : output_files())
        if (std::strcmp(output.label, label) == 0) return &output;
    return nullptr;
}

bool folder_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Failure output_problem(const OutputFile& output, const Parameters& settings,
                       const std::vector<std::string>& data_files, const std::string& settings_file,
                       bool name_missing_folder) {
    const std::string& path = settings.*output.path;
    const std::string named = "The " + std::string(output.label) + " " + quoted(path);
    if (output.kind == OutputKind::checkpoint)
        if (Failure problem = checkpoint_file_problem(path)) return problem;
    for (const char* label : output.not_the_same_as) {
        const std::string& other = settings.*output_file(label)->path;
        if (!other.empty() && same_place(path, other)) return same_file(named + " is the " + label + " " + quoted(other));
    }
    if (output.kind != OutputKind::checkpoint && !results_file_writable(path)) {
        const std::string folder = folder_of(path);
        const std::string why = name_missing_folder && !path.empty() && !folder_exists(folder)
                                    ? ": the folder " + quoted(folder) + " does not exist"
                                    : std::string();
        return Error{ErrorKind::io, "Cannot write the " + std::string(output.label) + " " + quoted(path) + why};
    }
    for (const std::string& data_file : data_files)
        if (same_place(path, data_file)) return same_file(named + " is the data file " + quoted(data_file));
    // The settings would be lost to the output, and the run could not be
    // made again.
    if (same_place(path, PARAMETER_FILE)) return same_file(named + " is the settings file " + quoted(PARAMETER_FILE));
    if (!settings_file.empty() && same_place(path, settings_file))
        return same_file(named + " is the settings file " + quoted(settings_file));
    if (output.kind == OutputKind::checkpoint)
        if (const int error = probe_folder(path))
            return Error{ErrorKind::io, "Cannot write the checkpoint " + quoted(path) + ": " + std::strerror(error)};
    return std::nullopt;
}

}  // namespace

const std::vector<OutputFile>& output_files() {
    static const std::vector<OutputFile> outputs = {
        {"results file", &P::outfile, true, OutputKind::written_whole, {}},
        {"tsv file", &P::tsv, false, OutputKind::written_whole, {"results file"}},
        {"report file", &P::report, false, OutputKind::written_whole, {"tsv file", "checkpoint", "results file"}},
        // Removed at the end of the run, so it may name none of the outputs
        // either.
        {"checkpoint", &P::checkpoint, false, OutputKind::checkpoint, {"results file", "tsv file"}},
        // Emptied when the run starts: it may be no other output.
        {"log file", &P::log, false, OutputKind::written_as_it_goes,
         {"results file", "tsv file", "report file", "checkpoint"}},
    };
    return outputs;
}

void remove_stale_output_temporaries(const Parameters& settings) {
    for (const OutputFile& output : output_files())
        if (!(settings.*output.path).empty()) remove_stale_temporaries(settings.*output.path);
}

Failure check_output_paths(const Parameters& settings, const std::vector<std::string>& data_files,
                                const std::string& settings_file, bool name_missing_folder) {
    for (const OutputFile& output : output_files()) {
        if (!output.required && (settings.*output.path).empty()) continue;
        if (Failure problem = output_problem(output, settings, data_files, settings_file, name_missing_folder))
            return problem;
    }
    return std::nullopt;
}
