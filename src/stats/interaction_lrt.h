#pragma once
// The likelihood-ratio test of the product term of a pair's logistic model:
// the deviance of the model with g1 and g2 alone minus that of the model
// with g1, g2 and g1*g2, against the chi-square distribution with 1 degree
// of freedom. Both models are fitted to convergence (Newton's method with
// step halving, on the counts of the joint genotypes, which is the same
// likelihood as the samples one by one), apart from the scan's fit with its
// fixed threshold and pass limit, so that the test is that of any
// statistics package.

#include <cstdint>

#include "stats/aic_kernel.h"
#include "stats/fit_diagnosis.h"

struct LogisticFit {
    bool converged = false;
    double deviance = 0.0;  // -2 log-likelihood at the fitted coefficients
    double coefficients[4] = {0, 0, 0, 0};  // the first `columns` are fitted
    int iterations = 0;
};

// The fit of the class on the first `columns` (3 or 4) of (1, g1, g2,
// g1*g2), over the samples that `counts` holds (aic_kernel.h layout). It
// stops when a step no longer changes the deviance, so a likelihood without
// a maximum (separated classes) also ends as converged, with coefficients
// that have run off: call it only where diagnose_design finds no fault.
LogisticFit fit_logistic_model(const uint32_t counts[AIC_JOINT_CODES], int columns);

struct InteractionTest {
    bool defined = false;  // false when the full model has no maximum or a fit does not converge
    double statistic = 0.0;
    double p_value = 0.0;
};

// Undefined when `fault`, the full model's diagnose_design verdict, is not
// none: a singular or separated model has no maximum to test at.
InteractionTest interaction_test(const uint32_t counts[AIC_JOINT_CODES], DesignFault fault);
