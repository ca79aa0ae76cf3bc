#pragma once
// The head of the run's log: what ran, where, when and with which settings,
// before the copy of the console.

#include <string>
#include <vector>

struct LogHead {
    std::string program;                    // "epifront 1.1.0 (commit ..., ...)"
    std::vector<std::string> command_line;  // argv, the program's name first
    std::string folder;                     // the working folder
    std::string start_time;                 // e.g. "2026-12-21 17:14:02 UTC"
    // The settings in force, each a line of the parameter file ("alpha 0.05")
    // or a comment line ("# maf: not set"), so that the block can be given
    // back as a parameter file.
    std::vector<std::string> settings;
};

std::string log_head_text(const LogHead& head);

// The words as a shell would need them typed: plain words as they are, the
// others in single quotes.
std::string shell_words(const std::vector<std::string>& words);

// The working folder, or "" when it cannot be told.
std::string working_folder();
