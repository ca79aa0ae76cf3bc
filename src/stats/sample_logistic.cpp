#include "stats/sample_logistic.h"

#include <cmath>

namespace {

constexpr int MAX_ITERATIONS = 100;
constexpr int MAX_HALVINGS = 60;
constexpr double RELATIVE_TOLERANCE = 1e-13;
constexpr double SEPARATION_ETA = 20.0;
// Done when the next Newton step moves no coefficient by more than this
// share of (1 + its size): Newton's method converges quadratically, so the
// estimate is then far closer than that to the maximum.
constexpr double STEP_TOLERANCE = 1e-10;
// Share of the deviance within which two values of it are equal to rounding.
constexpr double ROUNDING_SLACK = 1e-13;

double log_sigmoid(double eta) { return eta > 0 ? -std::log1p(std::exp(-eta)) : eta - std::log1p(std::exp(eta)); }

double deviance_of(const Eigen::VectorXd& eta, const Eigen::VectorXd& y) {
    double sum = 0.0;
    for (Eigen::Index i = 0; i < eta.size(); ++i) sum += y[i] > 0.5 ? log_sigmoid(eta[i]) : log_sigmoid(-eta[i]);
    return -2.0 * sum;
}

// X'WX at the linear predictor `eta`, and the score X'(y - p).
void information_at(const Eigen::Ref<const Eigen::MatrixXd>& x, const Eigen::VectorXd& y, const Eigen::VectorXd& eta,
                    Eigen::MatrixXd& information, Eigen::VectorXd& score) {
    const Eigen::Index n = x.rows();
    Eigen::VectorXd root_weight(n), residual(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double p = 1.0 / (1.0 + std::exp(-eta[i]));
        root_weight[i] = std::sqrt(p * (1.0 - p));
        residual[i] = y[i] - p;
    }
    const Eigen::MatrixXd weighted = root_weight.asDiagonal() * x;
    information.setZero(x.cols(), x.cols());
    information.selfadjointView<Eigen::Lower>().rankUpdate(weighted.transpose());
    information.triangularView<Eigen::StrictlyUpper>() = information.transpose();
    score.noalias() = x.transpose() * residual;
}

void finish(const Eigen::Ref<const Eigen::MatrixXd>& x, const Eigen::VectorXd& y, const Eigen::VectorXd& beta,
            const Eigen::VectorXd& eta, double deviance, int iteration, SampleLogisticFit& fit) {
    fit.converged = true;
    fit.deviance = deviance;
    fit.iterations = iteration;
    fit.coefficients = beta;
    fit.separated = eta.size() > 0 && eta.cwiseAbs().maxCoeff() > SEPARATION_ETA;
    Eigen::MatrixXd information;
    Eigen::VectorXd score;
    information_at(x, y, eta, information, score);
    const Eigen::LLT<Eigen::MatrixXd> solver(information);
    fit.standard_errors = Eigen::VectorXd::Zero(beta.size());
    if (solver.info() != Eigen::Success) return;
    const Eigen::MatrixXd inverse = solver.solve(Eigen::MatrixXd::Identity(beta.size(), beta.size()));
    for (Eigen::Index k = 0; k < beta.size(); ++k)
        if (inverse(k, k) > 0) fit.standard_errors[k] = std::sqrt(inverse(k, k));
}

}  // namespace

SampleLogisticFit sample_logistic_fit(const Eigen::Ref<const Eigen::MatrixXd>& x, const Eigen::VectorXd& y,
                                      const Eigen::VectorXd& start) {
    SampleLogisticFit fit;
    Eigen::VectorXd beta = start.size() == x.cols() ? start : Eigen::VectorXd::Zero(x.cols());
    Eigen::VectorXd eta = x * beta;
    double deviance = deviance_of(eta, y);
    Eigen::MatrixXd information;
    Eigen::VectorXd score;
    for (int iteration = 1; iteration <= MAX_ITERATIONS; ++iteration) {
        information_at(x, y, eta, information, score);
        const Eigen::LDLT<Eigen::MatrixXd> solver(information);
        if (solver.info() != Eigen::Success) return fit;
        Eigen::VectorXd step = solver.solve(score);
        if (!step.allFinite()) return fit;
        // Near the maximum the deviance changes by the square of the step,
        // below its own rounding long before the estimate is as close as a
        // test needs: the last steps are judged by their size, and a step
        // is refused only when the deviance rises beyond rounding.
        const bool last = (step.array().abs() / (1.0 + beta.array().abs())).maxCoeff() <= STEP_TOLERANCE;
        const double slack = ROUNDING_SLACK * (std::fabs(deviance) + 1.0);
        Eigen::VectorXd next = beta + step;
        Eigen::VectorXd next_eta = x * next;
        double next_deviance = deviance_of(next_eta, y);
        for (int halving = 0; halving < MAX_HALVINGS && !(next_deviance <= deviance + slack); ++halving) {
            step *= 0.5;
            next = beta + step;
            next_eta = x * next;
            next_deviance = deviance_of(next_eta, y);
        }
        if (!(next_deviance <= deviance + slack)) return fit;
        const double change = deviance - next_deviance;
        beta = next;
        eta = next_eta;
        deviance = next_deviance;
        if (last) {
            finish(x, y, beta, eta, deviance, iteration, fit);
            return fit;
        }
        // A separated design: the deviance stops falling while the steps
        // stay long, the separated samples' linear predictors running off.
        if (std::fabs(change) <= RELATIVE_TOLERANCE * (std::fabs(deviance) + 0.1) &&
            eta.cwiseAbs().maxCoeff() > SEPARATION_ETA) {
            finish(x, y, beta, eta, deviance, iteration, fit);
            return fit;
        }
    }
    fit.iterations = MAX_ITERATIONS;
    return fit;
}
