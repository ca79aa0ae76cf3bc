#pragma once
// The ordinary logistic regression of a class on a design of any width,
// sample by sample: the adjusted follow-up fits, whose covariates make every
// sample a cell of its own, so that the joint-genotype counts of
// interaction_lrt.h no longer suffice.
//
// Contract:
//  - x holds one row per sample, y its class (0 or 1); the columns of x are
//    linearly independent (the caller checks the rank).
//  - Newton's method (iteratively reweighted least squares) from `start`
//    (zeros when empty), each step halved until the deviance does not rise
//    beyond its rounding; done when the Newton step moves no coefficient by
//    more than 1e-10 of (1 + its size), so that the estimates are those of
//    any statistics package to far below the tests' precision.
//  - `separated` when a step changes the deviance by less than 1e-13 of it
//    with some sample's fitted probability within exp(-20) (2e-9) of 0 or
//    1: the deviance of a separated design falls without end while the
//    linear predictor of the separated samples runs off, and by the time
//    the change falls to that threshold it is past 20 on the log-odds scale
//    (about 23 for a deviance of a few thousand, 30 for one that falls to
//    0); a fit with a maximum puts no sample there at any sample size this
//    program meets. Not converged when the 100 steps run out.
//  - The standard errors are the square roots of the diagonal of the inverse
//    information at the estimate, when converged.

#include <Eigen/Dense>

struct SampleLogisticFit {
    bool converged = false;  // the deviance stopped changing within the passes
    bool separated = false;  // converged, but with fitted probabilities at 0 or 1
    double deviance = 0.0;   // -2 log-likelihood at the estimate
    Eigen::VectorXd coefficients;
    Eigen::VectorXd standard_errors;
    int iterations = 0;
};

SampleLogisticFit sample_logistic_fit(const Eigen::Ref<const Eigen::MatrixXd>& x, const Eigen::VectorXd& y,
                                      const Eigen::VectorXd& start = Eigen::VectorXd());
