#include "stats/aic_score.h"

#include <cmath>

double aic_score(const GenotypeData&, Combination) { return NAN; }
