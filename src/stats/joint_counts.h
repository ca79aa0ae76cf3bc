#pragma once
// The 32 joint-code counts of a pair (aic_kernel.h: stored values v1, v2 of
// the two loci, the missing code included, by class) without counting every
// cell: the 9 cells of called codes are the contingency table that the K2
// score counts anyway, and the 7 cells with a missing code follow from each
// locus's per-class counts of every code and from the class totals.

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "stats/aic_kernel.h"
#include "stats/contingency_table.h"

// Per locus and class, the samples with each stored value v = 1..3 (the codes
// 0..2): entry (locus * 4 + v) * 2 + y; v = 0 is left at 0.
struct LocusMargins {
    std::vector<uint32_t> counts;
};

LocusMargins make_locus_margins(const GenotypeData& data);

// counts[(v1 * 4 + v2) * 2 + y] of `pair`, from its contingency table.
void joint_counts_from_table(const GenotypeData& data, const LocusMargins& margins, Combination pair,
                             const ContingencyTable& table, uint32_t counts[AIC_JOINT_CODES]);
