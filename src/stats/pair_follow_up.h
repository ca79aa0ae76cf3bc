#pragma once
// What drives one pair: how many samples it rests on, each locus's own
// frequency, place and association with the class, the test of the product
// term, and how the scan's logistic fit of it ended. Computed once per pair
// and read by every output that shows it (the table for programs, the
// report, the notes after the run).

#include <cstdint>
#include <optional>
#include <string>

#include "data/genotype_data.h"
#include "stats/adjusted_follow_up.h"
#include "stats/aic_score.h"
#include "stats/fit_diagnosis.h"
#include "stats/interaction_lrt.h"

// How the scan's fit of a pair ended, structural faults first: a singular
// design or separated classes leave the likelihood without a maximum, which
// no number of passes reaches.
enum class FitStatus {
    converged,   // the change fell to the threshold
    pass_limit,  // the passes ran out first
    separation,  // DesignFault::separation
    singular,    // a singular design (is_singular)
    diverged,    // none of these, yet the AIC is not a number or the change was not
};

// "converged", "pass_limit", "separation", "singular", "diverged".
const char* fit_status_name(FitStatus status);

FitStatus fit_status(DesignFault fault, const AicFitOutcome& outcome);

struct PairFollowUp {
    int first = 0;   // locus indices, first < second
    int second = 0;
    int64_t n_called = 0;           // samples called at both loci
    double maf1 = 0.0, maf2 = 0.0;  // minor-allele frequency over each locus's called samples
    std::string chrom1, chrom2;     // "" when the data file has no map (a CSV table)
    int64_t pos1 = -1, pos2 = -1;   // -1 when the data file has no map
    // The follow-up tests, on the samples called at both loci whatever the
    // scan's treatment of missing calls, so that they are the tests any
    // statistics package gives.
    double p_locus1 = 0.0;          // each locus alone: 2-df genotype-by-class chi-square
    double p_locus2 = 0.0;
    double p_interaction = 0.0;     // likelihood-ratio test of the product term; NaN when undefined
    bool firth = false;             // p_interaction is the penalized-likelihood ratio test of Firth's fits
    FitStatus fit = FitStatus::converged;   // of the scan's fit
    DesignFault fault = DesignFault::none;  // of the scan's model, on the samples it fits
    // The fits adjusted for the covariates, when a run has them.
    std::optional<AdjustedFollowUp> adjusted;
};

// The facts of the pair (first, second): the scan's fit and its design on
// the samples and with the coding that `missing` gives the scan's AIC, the
// follow-up tests on the samples called at both loci, with Firth's fits as
// `firth` says.
PairFollowUp pair_follow_up(const GenotypeData& data, int first, int second, AicMissing missing,
                     FirthUse firth = FirthUse::fallback);
