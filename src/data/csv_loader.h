#pragma once
// Reader of the comma-separated genotype table: a header line of locus names
// with the class column last, then one line per sample of integer codes.

#include <string>

#include "data/genotype_data.h"

// Parses the file at `path` into `data`. Prints nothing. On malformed or
// unreadable input returns false with one complete console line in `error`
// (without its line end) that names the file, the line, the field and what is
// wrong; `data` is then left empty.
bool parse_genotype_csv(const std::string& path, GenotypeData& data, std::string& error);
