#pragma once
// The interaction screen of the front's loci: every pair of them that the
// chi-square screen tests (the pairs of the space) also gets the 1-df
// likelihood-ratio test of the product term, on the samples called at both
// loci, adjusted for the covariates when a run has them, with Firth's fits
// as the follow-up tests take them. The pairs whose p-value lies strictly
// below interaction_alpha / the pairs tested are kept, by p-value.
//
// Without covariates each test comes from the pair's contingency table
// (stats/table_interaction_test.h), which its likelihoods read whole; with
// them, from the adjusted fits sample by sample. The pairs are spread over
// the threads, each test in a slot of its own, so the result does not
// depend on the thread count.

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "search/chi_square_screen.h"
#include "search/pair_space.h"
#include "stats/adjusted_follow_up.h"
#include "stats/interaction_lrt.h"

struct InteractionPair {
    int first;
    int second;
    double statistic;
    double p_value;
    // Both scores, filled in afterwards for the table for programs.
    double k2 = 0.0;
    double aic = 0.0;
};

struct InteractionScreen {
    int64_t tested = 0;      // pairs of the front's loci in the space
    double threshold = 0.0;  // interaction_alpha / tested
    // The pairs strictly below the threshold, ascending p-value, ties in
    // pair order (first, then second).
    std::vector<InteractionPair> passed;
};

struct InteractionScreenOptions {
    double alpha = 0.0;
    FirthUse firth = FirthUse::fallback;
    const PairSpace* space = nullptr;                // every pair when null
    const AdjustedFitContext* adjusted = nullptr;    // the covariates' fits, when a run has them
    int threads = 1;
    ScreenProgress on_tested = nullptr;              // 0 before the first pair, then as pairs are tested; any thread
};

// The test of one pair as the screen makes it.
InteractionPair interaction_pair_test(const GenotypeData& data, int first, int second,
                                      const InteractionScreenOptions& options);

InteractionScreen interaction_screen(const GenotypeData& data, const std::vector<int>& locus_union,
                                     const InteractionScreenOptions& options);

// The passed pairs as (first, second), ascending: for looking pairs up.
std::vector<std::pair<int, int>> interaction_passed_in_pair_order(const InteractionScreen& screen);
