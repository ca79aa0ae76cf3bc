#pragma once
// One locus on its own: its genotype counts by class over the samples called
// at it, its minor-allele frequency, and Pearson's 2-df genotype-by-class
// chi-square test, which tells a pair driven by one locus from a pair whose
// loci act together.

#include <cstdint>

#include "data/genotype_data.h"

struct LocusCalls {
    int64_t counts[2][3] = {};  // [class][code 0, 1, 2], missing calls left out
    int64_t called() const;
};

LocusCalls locus_calls(const GenotypeData& data, int locus);

// Share of the minor allele over the called genotypes; NaN when none is
// called.
double minor_allele_frequency(const LocusCalls& calls);

// Pearson's statistic of the 3 x 2 table, the expected counts from the
// table's own margins (the samples called at the locus); a term whose
// expected count is 0 (a genotype or a class that no called sample has) is
// left out, and the degrees of freedom stay 2.
double single_locus_chi_square(const LocusCalls& calls);

// Its upper tail with 2 degrees of freedom.
double single_locus_p_value(const LocusCalls& calls);
