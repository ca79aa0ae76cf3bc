#pragma once
// The calls of the chromosomes where a sample may carry one copy, as PLINK
// 1.9 reads them. A male has one X outside the pseudo-autosomal part (XY,
// diploid for everyone) and one Y; everyone has one MT. A heterozygous call
// of a single copy is an error of the caller and is set missing; a
// homozygous call (or a VCF's haploid one) is coded 0 or 2 as the planes
// hold it. A female's, or an unknown-sex sample's, X is diploid, as PLINK
// reads it: only a known male's heterozygous call is set missing, and an
// unknown sex counts two X alleles in a frequency. On Y only known males
// have calls; the others' are set missing.

#include <cstdint>

#include "data/genotype_data.h"

struct PloidyCounts {
    int64_t male_x_heterozygous = 0;  // a male's heterozygous calls on X, set missing
    int64_t y_mt_set_missing = 0;     // heterozygous calls on Y or MT, and Y calls of samples not known male
};

// Applies the rules above to every locus of `data` by its chromosome
// (data/chromosome_kind.h); a data set without a map is left as it is.
PloidyCounts apply_ploidy_rules(GenotypeData& data);

// The copies of the counted allele (the genotype code's) at a locus and the
// alleles called, a single copy counting once.
struct LocusAlleles {
    int64_t copies = 0;
    int64_t total = 0;
};

LocusAlleles locus_alleles(const GenotypeData& data, int locus);

// The minor allele's share of the alleles called; NaN when none is.
double minor_allele_frequency(const LocusAlleles& alleles);
