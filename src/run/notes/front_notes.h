#pragma once
// The notes after the closing summary on what the front rests on: why pairs
// have an AIC that is not a number, one line per cause that is there, with
// what helps against it; and front pairs that rest on few of the samples.

#include <cstdint>
#include <string>
#include <vector>

#include "data/genotype_data.h"
#include "run/settings/parameters.h"
#include "search/nan_aic_front.h"
#include "search/nondominated_front.h"

// One line per cause present in `causes`: of the `front_pairs` pairs of the
// front, or, with `kept_off`, of the pairs that aic_nan drop kept off it.
std::vector<std::string> nan_aic_notes(const NanAicCauses& causes, int64_t front_pairs, bool kept_off,
                                       const Parameters& params);

// Pairs called at both loci in fewer than this share of the samples get the
// note on missing calls.
inline constexpr double CALLED_SHARE_NOTED = 0.9;

// What the note on missing calls needs of the front.
struct MissingCallCounts {
    int64_t front_pairs = 0;
    int64_t thin_pairs = 0;     // called at both loci in fewer than CALLED_SHARE_NOTED of the samples
    int64_t fewest_called = 0;  // the fewest samples called at both loci of such a pair
    int64_t samples = 0;
    // The smallest, over those pairs, of the larger missing share of the
    // pair's two loci: a geno below it leaves out a locus of each.
    double geno_limit = 0.0;
};

MissingCallCounts missing_call_counts(const GenotypeData& data, const std::vector<ScoredPair>& front);

// The line, when any pair is thin.
std::vector<std::string> missing_call_notes(const MissingCallCounts& facts, const Parameters& params);

// The largest value with two decimals below `limit` (0 when none is): the
// geno to suggest.
double geno_below(double limit);
