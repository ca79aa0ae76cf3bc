#pragma once
// 64-bit fingerprints of a loaded data set, to tell whether two loads (two
// processes of a job, a run and the checkpoint of an earlier one) saw the
// same data. Not cryptographic: they catch another file or an edited one.

#include <cstdint>

#include "data/genotype_data.h"

// Everything the scores read: the counts, every genotype and every class.
uint64_t genotype_fingerprint(const GenotypeData& data);

// The locus names, which the results file shows.
uint64_t locus_names_fingerprint(const GenotypeData& data);
