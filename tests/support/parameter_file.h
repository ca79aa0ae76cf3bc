#pragma once
// The parameter file of an end-to-end run: a two-locus search of `infile`
// at `alpha`, writing results.txt, with any further setting lines after.

#include <string>

inline std::string parameter_file(const std::string& alpha, const std::string& infile = "data.csv",
                                  const std::string& more = "") {
    return "dim_epi = 2\nalpha = " + alpha + "\ninfile " + infile + "\noutfile results.txt\n" + more;
}
