#pragma once
#include "data/genotype_data.h"
#include "stats/contingency_table.h"

// AIC of the logistic regression of the class on g1, g2 and g1*g2, fitted by
// IRLS (threshold 0.001, at most 30 passes), all samples with missing codes
// entering as the value 3.
double aic_score(const GenotypeData& data, Combination pair);
