#pragma once
// The facts of the pairs that the outputs show (stats/pair_follow_up.h), worked
// out once for all of them: each costs logistic fits, and the table for
// programs and the report show many of the same pairs.

#include <utility>
#include <vector>

#include "data/genotype_data.h"
#include "stats/aic_score.h"
#include "stats/pair_follow_up.h"

// The facts of `pairs` (any order, repeats allowed), with the scan's
// treatment of missing calls and Firth's fits as `firth` says, and the fits
// adjusted for the covariates when `adjusted` is given; ascending (first,
// second), each pair once. Spread over `threads`; the same table for any
// number of them.
std::vector<PairFollowUp> follow_ups_of_pairs(const GenotypeData& data, std::vector<std::pair<int, int>> pairs,
                                              AicMissing aic_missing, FirthUse firth = FirthUse::fallback,
                                              const AdjustedFitContext* adjusted = nullptr, int threads = 1);

// The facts of the pair (first, second) in `table`, or nullptr when it has
// none.
const PairFollowUp* find_follow_up(const std::vector<PairFollowUp>& table, int first, int second);
