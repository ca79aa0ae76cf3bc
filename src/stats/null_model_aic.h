#pragma once
// The AIC of the logistic model with the intercept alone: the class
// predicted by its share over all samples, whatever the genotypes. Every
// fitted pair model holds it, so a pair with no association lies near it.

// 2 - 2 log L of the intercept-only model over `cases` and `controls`
// samples; NaN when either class has no sample (the intercept then has no
// finite fit).
double null_model_aic(int cases, int controls);
