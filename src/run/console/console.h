#pragma once
// The two outputs of a run: the transcript on standard output, each line
// flushed as it ends, and lines for a person on standard error.

#include <iostream>
#include <string>
#include <vector>

inline void print_line(const std::string& line) { std::cout << line << std::endl; }

inline void print_to_stderr(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::cerr << line << '\n';
    std::cerr << std::flush;
}
