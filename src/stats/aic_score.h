#pragma once
#include "data/genotype_data.h"
#include "stats/contingency_table.h"

// AIC of the logistic regression of the class on g1, g2 and g1*g2, fitted by
// IRLS (threshold 0.001, at most 30 passes), all samples with missing codes
// entering as the value 3.
double aic_score(const GenotypeData& data, Combination pair);

// The same score for `count` pairs: out[i] is aic_score(data, pairs[i]), bit
// for bit. Several pairs are fitted side by side, which hides the latency of
// the long per-sample sums, so this is the faster way to score many pairs.
// Safe to call from several threads at once.
void aic_scores(const GenotypeData& data, const Combination* pairs, int count, double* out);
