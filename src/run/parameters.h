#pragma once
#include <string>

struct Parameters {
    int dim_epi = 2;
    double alpha = 0.0;
    std::string infile;
    std::string outfile;
    int threads = 0;  // scoring threads; 0 means every hardware thread
    // Long runs: the interval of the progress lines (0: none) and the file
    // that the scan's state is saved to and resumed from (empty: none).
    int progress = 50;
    std::string checkpoint;
};

// Reads the settings file at `path` into `params`, keeping the defaults for
// every setting that it does not mention. Prints nothing; false when the file
// cannot be opened (missing, or not a regular file), the defaults then stand.
bool read_parameters(const std::string& path, Parameters& params);

// The console line of a settings file that cannot be opened.
std::string unopened_parameter_file_line(const std::string& path);

// Applies one line of the settings file (without its line end).
void apply_parameter_line(const std::string& line, Parameters& params);
