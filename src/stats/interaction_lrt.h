#pragma once
// The likelihood-ratio test of the product term of a pair's logistic model:
// the deviance of the model with g1 and g2 alone minus that of the model
// with g1, g2 and g1*g2, against the chi-square distribution with 1 degree
// of freedom. Both models are fitted to convergence (Newton's method with
// step halving, on the counts of the joint genotypes, which is the same
// likelihood as the samples one by one), apart from the scan's fit with its
// fixed threshold and pass limit, so that the test is that of any
// statistics package. Where the ordinary fit has no maximum or does not
// reach it, the test may come from Firth's penalized fit instead
// (firth_logistic.h): the penalized-likelihood ratio test, each model with
// the penalty of its own information matrix.

#include <cstdint>

#include "stats/aic_kernel.h"
#include "stats/fit_diagnosis.h"

struct LogisticFit {
    bool converged = false;
    double deviance = 0.0;  // -2 log-likelihood at the fitted coefficients
    double coefficients[4] = {0, 0, 0, 0};  // the first `columns` are fitted
    int iterations = 0;
    double standard_errors[4] = {0, 0, 0, 0};  // from the information at the fit, when converged
};

// The fit of the class on the first `columns` (3 or 4) of (1, g1, g2,
// g1*g2), over the samples that `counts` holds (aic_kernel.h layout). It
// stops when a step no longer changes the deviance, so a likelihood without
// a maximum (separated classes) also ends as converged, with coefficients
// that have run off: call it only where diagnose_design finds no fault.
LogisticFit fit_logistic_model(const uint32_t counts[AIC_JOINT_CODES], int columns);

// When the follow-up fits use Firth's penalized likelihood, as PLINK 2's
// --glm: only where the ordinary fit separates or does not converge
// (fallback), in place of every ordinary fit (always), or never (no).
enum class FirthUse { fallback, always, no };

struct InteractionTest {
    bool defined = false;  // false when the full model has no maximum or a fit does not converge
    bool firth = false;    // the values come from Firth's penalized fits
    double statistic = 0.0;
    double p_value = 0.0;
    double estimate = 0.0;        // the product term's coefficient (log odds ratio), when defined
    double standard_error = 0.0;  // of the estimate, from the full model's information
};

// Undefined when `fault`, the full model's diagnose_design verdict, is
// singular (no fit of four coefficients, penalized or not, exists), or is
// separation or a fit does not converge while `firth` is `no`: such a model
// has no maximum to test at. With `fallback` those two take Firth's fits;
// undefined still when a Firth fit does not converge.
InteractionTest interaction_test(const uint32_t counts[AIC_JOINT_CODES], DesignFault fault,
                                 FirthUse firth = FirthUse::no);
