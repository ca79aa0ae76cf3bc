#pragma once
#include <string>

#include "data/csv_loader.h"
#include "data/genotype_data.h"

// Loads the data file named by `infile`: a PLINK fileset for a .bed path, a
// CSV table otherwise. Prints nothing. Returns false with the one console
// line (without its end) in `error` when the file cannot be read or is
// malformed; `data` is then left empty. Fields of a CSV table with text after
// their number are counted in `trailing` when it is given.
bool load_genotype_data(const std::string& infile, GenotypeData& data, std::string& error,
                        TrailingTextFields* trailing = nullptr);
