#pragma once
// Reader of the comma-separated genotype table: a header line of locus names
// with the class column last, then one line per sample of integer codes.

#include <cstdint>
#include <string>

#include "base/error.h"
#include "data/genotype_data.h"

// Parses the file at `path` into `data`. Prints nothing. On malformed or
// unreadable input returns false with one complete console line in `error`
// (without its line end) that names the file, the line, the field and what is
// wrong; `data` is then left empty.
// Fields that are read as the number they begin with although other text
// follows it ("0.7" as 0, "1x" as 1; blanks around a number are not counted):
// how many, and where the first one is, for a note to the user.
struct TrailingTextFields {
    uint64_t count = 0;
    uint64_t first_line = 0;  // line of the file, from 1
    int first_column = 0;     // field of the line, from 0; the last one is the class
    std::string first_text;   // the field as an error message would show it
    int first_value = 0;      // the number it was read as
};

// The data file at `path` into `data`; the failure when it cannot be opened
// or read (io), is not a table of genotype codes (malformed input), exceeds
// what the program counts (inconsistent input) or does not fit in memory.
Failure parse_genotype_csv(const std::string& path, GenotypeData& data, TrailingTextFields* trailing = nullptr);
