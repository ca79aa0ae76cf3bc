#pragma once
// Firth's penalized logistic regression, for the follow-up statistics of a
// pair whose ordinary fit has no maximum (separated classes) or does not
// reach it: the coefficients b that maximise
//
//     l*(b) = l(b) + 1/2 log det I(b),
//
// l the binomial log-likelihood and I(b) = X'WX its Fisher information,
// W = diag(n p (1 - p)). The penalty (Jeffreys' prior) takes away the
// first-order bias of the estimates and keeps them finite where the
// ordinary estimates run off to infinity, as PLINK 2's --glm falls back to.
//
// Contract:
//  - The data are binomial rows: row i has the covariates x.row(i), trials[i]
//    samples and successes[i] cases among them (0 <= successes <= trials).
//    A row of single samples (trials 1) is a sample; rows of equal x may be
//    summed into one, which is the same likelihood and the same penalty.
//  - The iteration starts at b = 0 and takes steps I(b)^-1 U*(b), U* the
//    gradient of l*, the modified score X'(k - n p + H (1/2 - p)), H the
//    diagonal of the hat matrix W^1/2 X I^-1 X' W^1/2 summed over each row's
//    samples. A step that lowers l* (by more than its rounding), or that
//    overshoots the maximum along its direction (the slope of l* at its end
//    falling more steeply than it rose at its start), is halved until it
//    does neither.
//  - `converged` when the next full step would move no coefficient by more
//    than 1e-10 (on the log-odds scale), or when no step improves on the
//    point any more and the full step there is below 1e-6. Not converged, with nothing else
//    to read, when I(b) is not positive definite (a design of dependent
//    columns, or no sample at all) or the steps run out.
//  - The standard errors are the square roots of the diagonal of I(b)^-1 at
//    the estimate, as logistf and brglm2 report them.

#include <Eigen/Dense>

struct FirthFit {
    bool converged = false;
    Eigen::VectorXd coefficients;     // one per column of x
    Eigen::VectorXd standard_errors;  // of each coefficient
    double penalized_log_likelihood = 0.0;  // l*(b) at the estimate
    int iterations = 0;
};

FirthFit firth_logistic_fit(const Eigen::MatrixXd& x, const Eigen::VectorXd& trials,
                            const Eigen::VectorXd& successes);

// l*(b) at given coefficients; minus infinity where I(b) is not positive
// definite.
double firth_penalized_log_likelihood(const Eigen::MatrixXd& x, const Eigen::VectorXd& trials,
                                      const Eigen::VectorXd& successes, const Eigen::VectorXd& coefficients);
