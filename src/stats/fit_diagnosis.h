#pragma once
// Why a pair's logistic model (class on g1, g2 and g1*g2) has no proper fit,
// read from the pair's joint-code counts alone: the design may be singular
// (its four columns are dependent on the samples that take part), or the
// classes may be separated (some direction of the coefficients never lowers
// the likelihood, so it has no maximum and the passes diverge). Both are
// exact integer checks over the at most 16 joint genotypes, so the verdict is
// a property of the data, not of a fit's roundings.

#include <cstdint>

#include "stats/aic_kernel.h"

enum class DesignFault {
    none,                // full rank and overlapping classes: the likelihood has a maximum
    constant_locus,      // singular: one locus has a single genotype on the samples that take part
    locus_determines,    // singular: the genotype of one locus fixes that of the other
    too_few_genotypes,   // singular otherwise: too few distinct joint genotypes for four coefficients
    separation,          // full rank, but a joint genotype, or a set of them that the model can
                         // isolate, holds samples of one class only
};

inline bool is_singular(DesignFault fault) {
    return fault == DesignFault::constant_locus || fault == DesignFault::locus_determines ||
           fault == DesignFault::too_few_genotypes;
}

// `counts` as aic_kernel.h lays them out, over the samples that the fit uses
// (zero the cells with a missing code first for complete cases: an occurring
// cell with a missing code enters with the value 3, as in the fit).
DesignFault diagnose_design(const uint32_t counts[AIC_JOINT_CODES]);

// The same for the model without the product term (class on g1 and g2), for
// tests of the product term.
DesignFault diagnose_main_effects_design(const uint32_t counts[AIC_JOINT_CODES]);
