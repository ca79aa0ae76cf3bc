#pragma once
// The columns of a line of a blank- or tab-separated text file (PLINK's
// .fam and .bim files, phenotype files).

#include <string_view>

// Splits `line` at runs of blanks and tabs; leading and trailing ones make
// no column. Stores the first `capacity` columns in `columns` and returns how
// many there are in all, so that a line with too many is told apart.
int split_columns(std::string_view line, std::string_view* columns, int capacity);
