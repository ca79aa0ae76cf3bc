#pragma once
// --help and --version, which print and end the run without reading or
// writing any file, whatever else the command line holds (the rest of it is
// run/settings/command_line.h's).

#include <string>
#include <vector>

enum class CommandLineAction {
    run,      // a scan, in the current folder
    help,     // --help or -h anywhere among the arguments but as the value of a flag
    version,  // --version (and no --help)
};

CommandLineAction command_line_action(const std::vector<std::string>& arguments);

// argv[1..argc-1]: the arguments, which a run ignores.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// Usage: the settings with their defaults and an example parameters.txt.
std::string usage_text();

// "epifront <version>", then the build's commit and the SIMD level that
// the scoring chose on this processor, a line each.
std::string version_text();

// The same on one line, for the head of the log.
std::string program_identity();
