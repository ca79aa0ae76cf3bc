#pragma once
// Quality-control filters on the loaded loci, as PLINK's --geno and --maf:
// a locus is kept when its share of missing calls is at most `geno` and the
// frequency of its minor allele over the called genotypes is at least `maf`
// (a locus without a called genotype has none, and is left out by `maf`).
// A male's call on X counts one allele, as in PLINK's frequencies.

#include <optional>
#include <vector>

#include "data/genotype_data.h"

struct LocusFilterSettings {
    std::optional<double> maf;
    std::optional<double> geno;
    bool any() const { return maf.has_value() || geno.has_value(); }
};

struct LocusFilterCounts {
    int by_geno = 0;  // left out for their missing calls
    int by_maf = 0;   // of the rest, left out for their minor-allele frequency
    int kept = 0;
};

// One entry per locus: true when it passes both filters that are set.
std::vector<bool> loci_passing(const GenotypeData& data, const LocusFilterSettings& settings,
                               LocusFilterCounts& counts);

// Keeps the loci marked in `keep`, in their order, and drops the others from
// the planes and the names; the class column is untouched.
void keep_loci(GenotypeData& data, const std::vector<bool>& keep);
