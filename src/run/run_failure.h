#pragma once
// How a phase ends a run early: the one console line that says why, and the
// exit status. Phases return it and print nothing; the driver prints it, in
// one place (run_driver.cpp).

#include <optional>
#include <string>

struct RunFailure {
    std::string line;     // for standard output; may begin with a line end
    int exit_status = 1;
};

// What a phase ends with: nothing when the run goes on.
using PhaseOutcome = std::optional<RunFailure>;
