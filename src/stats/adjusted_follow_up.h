#pragma once
// The adjusted follow-up fits of a pair: the class on 1 + covariates + g1 +
// g2 + g1*g2, sample by sample (sample_logistic.h), over the samples called
// at both loci that have every covariate (data/covariate_file.h):
//  - the product term's odds ratio exp(b) and the standard error of b;
//  - its likelihood-ratio test (1 df) against the model without it;
//  - the joint test (3 df) of g1, g2 and g1*g2 against the covariates alone.
// Where an ordinary fit of the three separates or does not converge, and
// always when `firth` says so, all three come from Firth's penalized fits
// (firth_logistic.h) and the tests are penalized-likelihood ratio tests,
// each model with its own penalty; never with FirthUse::no.

#include <cstdint>
#include <vector>

#include "data/covariate_file.h"
#include "data/genotype_data.h"
#include "stats/interaction_lrt.h"
#include "stats/sample_logistic.h"

// How the adjusted fits ended.
enum class AdjustedFit {
    converged,   // the ordinary fits reached their maxima
    firth,       // the values come from Firth's fits
    separation,  // an ordinary fit separates (and Firth's was not used or did not converge)
    singular,    // the full design's columns are dependent on these samples (or there are none)
    pass_limit,  // an ordinary fit did not converge (and Firth's was not used or did not converge)
};

// "converged", "firth", "separation", "singular", "pass_limit".
const char* adjusted_fit_name(AdjustedFit fit);

struct AdjustedFollowUp {
    int64_t n = 0;  // samples called at both loci with every covariate
    double odds_ratio = 0.0;      // of the product term; NaN where there is no estimate
    double standard_error = 0.0;  // of its log
    double p_interaction = 0.0;   // 1-df test of the product term
    double statistic_interaction = 0.0;  // its likelihood-ratio statistic
    double p_joint = 0.0;         // 3-df test of g1, g2 and g1*g2
    AdjustedFit fit = AdjustedFit::singular;
};

// What every pair's fits share, made once for a data set and its
// covariates: the samples with every covariate, their classes, and the fit
// of the covariates alone on all of them (the null model of every pair
// whose two loci are called on each of them).
struct AdjustedFitContext {
    const GenotypeData* data = nullptr;
    const SampleCovariates* covariates = nullptr;
    std::vector<int> samples;  // with every covariate, ascending
    SampleLogisticFit null_fit;
};

AdjustedFitContext make_adjusted_fit_context(const GenotypeData& data, const SampleCovariates& covariates);

// The adjusted fits of the pair (first, second). Safe to call from many
// threads on one context.
AdjustedFollowUp adjusted_follow_up(const AdjustedFitContext& context, int first, int second, FirthUse firth);
