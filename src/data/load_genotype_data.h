#pragma once
#include <string>

#include "data/genotype_data.h"

// Loads the data file named by `infile` with the loader's console lines.
// Returns false after printing the one error line when the file cannot be
// read or is malformed.
bool load_genotype_data(const std::string& infile, GenotypeData& data);
