#pragma once
// Every file that a run writes, checked before the data is loaded, so that
// results that took hours cannot be lost to a path that was never writable,
// nor destroy the data they come from (a fileset's .bim and .fam are its
// data as much as the .bed), nor overwrite one another.

#include <string>
#include <vector>

#include "run/settings/parameters.h"
#include "base/error.h"

enum class OutputKind {
    written_whole,  // written beside its place and put there at the end (base/atomic_output.h)
    checkpoint,     // saved again and again during the scan and removed at its end
    written_as_it_goes,  // the log: created at the start, a line added as each is printed
};

struct OutputFile {
    const char* label;              // "results file": names it in every message
    std::string Parameters::*path;  // empty: not asked for
    bool required;                  // checked even when its path is empty
    OutputKind kind;
    // The other outputs it may not be, by label, in the order they are
    // checked; each pair of outputs is checked once, by the one that lists
    // the other.
    std::vector<const char*> not_the_same_as;
};

// In the order they are checked.
const std::vector<OutputFile>& output_files();

// Removes what runs that were killed left of the outputs of `settings`: the
// temporaries of processes that no longer exist (base/atomic_output.h).
void remove_stale_output_temporaries(const Parameters& settings);

// The first problem of the output paths that `settings` give, or nothing.
// `data_files` are the run's data files, which no output may be, nor
// parameters.txt. Paths are compared by what they will name
// (base/file_paths.h: through links, ./, ../, absolute spellings and hard
// links, whether or not a file is there yet).
// `settings_file` is a parameter file named on the command line (--params),
// which no output may be either; "" for none. `name_missing_folder`: an
// output whose folder does not exist says so (the method's run keeps its
// own line, which does not).
Failure check_output_paths(const Parameters& settings, const std::vector<std::string>& data_files,
                                const std::string& settings_file = "", bool name_missing_folder = false);
