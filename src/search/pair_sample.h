#pragma once
// A deterministic sample of pairs spread over the scan, scored exactly as the
// scan scores them. The report draws it as context for the front; the scan
// itself keeps nothing but the front.

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "search/nondominated_front.h"
#include "stats/aic_score.h"
#include "stats/k2_score.h"

// Combination indices in ascending order: every index when there are at most
// `limit` pairs, else index floor(k * combinations / limit) for k = 0, ...,
// limit - 1, the same even steps through the scan on every run.
std::vector<int64_t> spread_pair_indices(int64_t combinations, int64_t limit);

// Both scores of each listed pair (combination indices among the data's
// loci), on `threads` threads: the same bits as a scan with the same
// treatment of missing calls gives the pair.
std::vector<ScoredPair> score_listed_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                           const std::vector<int64_t>& indices, int threads, AicMissing missing);
