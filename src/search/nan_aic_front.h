#pragma once
// Pairs whose logistic fit gives an AIC that is not a number: taken off the
// front when the run asks for it, and sorted by the cause their cells show.
//
// Such a pair is never compared with another (nondominated_front.h): it is
// on the front whatever the other pairs score, and it dominates nothing. So
// the front without them is exactly the front of the same pairs with them
// removed beforehand. Pruning is not touched either: a pair whose fit is
// left out is one that a front member certainly dominates, and its AIC is
// certainly a number; every other pair is fitted, then kept or taken off.

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "search/nondominated_front.h"
#include "stats/aic_score.h"

// Moves the members whose AIC is not a number out of `front`, keeping the
// order of both, and returns them.
std::vector<ScoredPair> take_nan_aic_pairs(std::vector<ScoredPair>& front);

// The causes of the pairs' AICs that are not numbers, from each pair's cells
// (stats/fit_diagnosis.h) on the samples the fit uses.
struct NanAicCauses {
    int64_t separation = 0;         // a joint genotype, or a set the model can isolate, of one class
    int64_t constant_locus = 0;     // a locus with one genotype on the fitted samples
    int64_t locus_determines = 0;   // one locus fixes the other (complete LD)
    int64_t too_few_genotypes = 0;  // other dependence of the design's columns
    int64_t diverged = 0;           // none of these: the passes ran off on a nearly singular design
    int64_t pass_limit = 0;         // none of these, a finite fit that ran out of passes (failed fits only)
    int64_t total() const {
        return separation + constant_locus + locus_determines + too_few_genotypes + diverged + pass_limit;
    }
};

// Counts the causes over the members of `pairs` whose AIC is not a number;
// the others are skipped.
NanAicCauses nan_aic_causes(const GenotypeData& data, const std::vector<ScoredPair>& pairs, AicMissing missing);

// The causes of the failed fits of `pairs` (failed_fits drop gives them a
// NaN AIC, block_scoring.h) that no member of `front` dominates with the
// AIC the fit returned: the pairs whose fits were left out are all
// dominated, so these are the same on any number of threads or processes
// and across a resumed scan. The fit is run again for its AIC and its
// ending, which tell the pass limit from a fit that ran off; the design's
// fault comes from the cells.
NanAicCauses failed_fit_causes(const GenotypeData& data, const std::vector<ScoredPair>& pairs,
                               const std::vector<ScoredPair>& front, AicMissing missing);
