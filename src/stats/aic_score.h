#pragma once
#include "data/genotype_data.h"
#include "stats/contingency_table.h"
#include "stats/fit_diagnosis.h"

// How the logistic model meets a missing call (the `aic_missing` setting).
enum class AicMissing {
    keep,  // every sample takes part; the missing code enters as the number 3
    drop,  // only the samples called at both loci of the pair take part
};

// AIC of the logistic regression of the class on g1, g2 and g1*g2, fitted by
// IRLS (threshold 0.001, at most 30 passes). With `keep` all samples take
// part, missing codes as the value 3; with `drop` the fit is that of the
// samples called at both loci, alone and in sample order.
double aic_score(const GenotypeData& data, Combination pair, AicMissing missing = AicMissing::keep);

// The same score for `count` pairs: out[i] is aic_score(data, pairs[i]), bit
// for bit. Several pairs are fitted side by side, which hides the latency of
// the long per-sample sums, so this is the faster way to score many pairs.
// Safe to call from several threads at once.
void aic_scores(const GenotypeData& data, const Combination* pairs, int count, double* out,
                AicMissing missing = AicMissing::keep);

// How the fit of one pair ended: its AIC, the passes it ran, and whether it
// stopped on the threshold (false when it ran into the pass limit or its
// change was not a number).
struct AicFitOutcome {
    double aic = 0.0;
    int passes = 0;
    bool converged = false;
    DesignFault fault = DesignFault::none;  // of the design on the samples fitted
};

// Whether the fit did not reach a maximum: a singular design or separated
// classes (which have none), the pass limit, or a change or AIC that is not
// a number. Its AIC, finite or not, is then no score of the model.
inline bool fit_failed(const AicFitOutcome& outcome) {
    return outcome.fault != DesignFault::none || !outcome.converged || outcome.aic != outcome.aic;
}

// aic_scores with each fit's ending in endings[i]; the AICs are the same bits.
void aic_scores_with_endings(const GenotypeData& data, const Combination* pairs, int count, double* out,
                             AicFitOutcome* endings, AicMissing missing = AicMissing::keep);

// aic_score with its ending.
AicFitOutcome aic_fit_outcome(const GenotypeData& data, Combination pair, AicMissing missing = AicMissing::keep);
