#pragma once
// The log of one run: its head made from the command line and the settings
// in force, and the file opened once the output paths are checked.

#include <string>
#include <vector>

#include "base/error.h"
#include "run/run_plan.h"

// Opens the log at the plan's `log` setting with its head; from then on the
// console is copied into it (run/console/console_copy.h). The failure of a file that
// cannot be created. `command_words` is argv, the program's name first.
Failure start_run_log(const RunPlan& plan, const std::vector<std::string>& command_words);
