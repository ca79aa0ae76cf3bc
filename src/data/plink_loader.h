#pragma once
// Reader of a PLINK 1 binary fileset: the SNP-major .bed and the .bim and .fam
// beside it (the same path with the last four characters ".bed" replaced).
//
// Variant IDs (.bim column 2) become the locus names, in .bim order, and the
// class column is named "PHENOTYPE". A sample's genotype code is the number of
// copies of the .bim line's A1 allele (column 5): homozygous A1 = 2,
// heterozygous = 1, homozygous A2 = 0, missing = MISSING_GENOTYPE. The .fam
// phenotype (column 6) is the class: 1 (control) -> 0, 2 (case) -> 1 (under
// PhenotypeCoding::zero_one 0 -> 0, 1 -> 1); both classes must have a
// sample. A sex of 1 (column 5) marks a male (GenotypeData::male_plane).

#include <string>

#include "base/error.h"
#include "base/text.h"
#include "data/genotype_data.h"
#include "data/phenotype_file.h"

// The class column's name in a data set read from a fileset.
inline constexpr const char* PLINK_CLASS_COLUMN_NAME = "PHENOTYPE";

// Parses the fileset whose .bed is at `bed_path` into `data`. Prints nothing.
// On malformed, inconsistent or unreadable input returns the failure, with
// one complete console line (without its line end) that names the file, the
// line and what is wrong; `data` is then left empty.
Failure parse_plink_fileset(const std::string& bed_path, GenotypeData& data,
                            PhenotypeCoding coding = PhenotypeCoding::one_two);

// True when `path` names a fileset's .bed (any case), which is read as a
// PLINK fileset; every other path is read as a CSV table.
inline bool is_plink_bed_path(const std::string& path) { return ends_with_ignoring_case(path, ".bed"); }

// The path of a companion file: `bed_path` with its ".bed" ending replaced by
// `extension` (".bim" or ".fam"; upper case after ".BED"), or with
// `extension` appended when it has no such ending.
std::string plink_companion_path(const std::string& bed_path, const char* extension);
