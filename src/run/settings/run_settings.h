#pragma once
// The settings of a run from its command line: the parameter file (the one
// --params names, or ./parameters.txt), then the flags over its lines.

#include <string>
#include <vector>

#include "run/settings/command_line.h"
#include "run/settings/parameters.h"
#include "run/settings/setting_places.h"
#include "base/error.h"

struct RunSettings {
    Parameters params;
    ParameterFileContent facts;
    // The console line of a ./parameters.txt that cannot be opened, for a
    // run without flags (as it always was); otherwise empty.
    std::string unopened_line;
    std::vector<std::string> notes;  // for standard error
    // The keys that a line of the parameter file or a flag set, in that
    // order (a key set twice is there twice).
    std::vector<std::string> keys_set;
    SettingPlaces places;  // where each value came from
};

// Fills `settings`; the failure of a parameter file that --params names and
// that cannot be opened. Prints nothing.
Failure read_run_settings(const CommandLine& line, RunSettings& settings);

// The refusal of a maf or geno flag whose value the file's line would also
// refuse (run/settings/setting_checks.h).
Failure refuse_flag_setting_values(const CommandLine& line);

// What to set for fewer threads, in the words of `line`: the flag when the
// run is started from flags or gives --threads, otherwise the line of its
// parameter file ("set threads 1 (or a few) in parameters.txt").
std::string fewer_threads_hint(const CommandLine& line);

// What the value of the setting `key` is, for the command line reader.
SettingValue setting_value_of(const std::string& key);

// Whether the check on the row of `key` refuses the flag's `value`, as
// refuse_flag_setting_values will (the command line reader's OwnCheckRefuses).
bool setting_check_refuses(const std::string& key, const std::string& value);

// The settings in force as lines of a parameter file, one per setting in
// the table's order, the ones not set as comment lines ("# maf: none"), so
// that the block reads back as the same settings.
std::vector<std::string> settings_lines(const Parameters& params);
