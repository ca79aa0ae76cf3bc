#pragma once
// The few command-line words the program knows. Everything it needs comes
// from parameters.txt; --help and --version print and end the run without
// reading or writing any file.

#include <string>
#include <vector>

enum class CommandLineAction {
    run,      // a scan, in the current folder
    help,     // --help or -h anywhere among the arguments
    version,  // --version (and no --help)
};

CommandLineAction command_line_action(const std::vector<std::string>& arguments);

// argv[1..argc-1]: the arguments, which a run ignores.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// Usage: the settings with their defaults and an example parameters.txt.
std::string usage_text();

// "epifront <version>".
std::string version_text();
