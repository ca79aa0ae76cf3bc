#pragma once
// A run that ends early says why on standard output, as the transcript
// always has; with the output sent to a file (epifront > run.log) nobody sees
// it, so the same line goes to standard error as well, unless both streams
// are one file (a terminal, or 2>&1), where it would show twice.

#include <string>

// The failure line as standard error shows it: without the line ends that
// may begin it; empty when it should not be shown there.
std::string failure_line_for_errors(const std::string& line, bool streams_are_one_file);

// Whether standard output and standard error are the same open file.
bool output_and_errors_are_one_file();
