/*
 * Computes in closed form the AIC of a model that gives each sample the same case probability, n1
 * / n.
 */
#include "stats/null_model_aic.h"

#include <cmath>

double null_model_aic(int cases, int controls) {
    if (cases <= 0 || controls <= 0) return NAN;
    const double n1 = cases, n0 = controls, n = n1 + n0;
    const double log_likelihood = n1 * std::log(n1 / n) + n0 * std::log(n0 / n);
    return 2.0 - 2.0 * log_likelihood;
}
