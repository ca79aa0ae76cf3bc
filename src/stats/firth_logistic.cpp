#include "stats/firth_logistic.h"

#include <cmath>
#include <limits>

namespace {

constexpr int MAX_ITERATIONS = 200;
constexpr int MAX_HALVINGS = 60;
// The fit stops when the next full step would move no coefficient by more
// than this (log-odds): near the maximum the steps shrink at least
// linearly, so the estimate is then within a few times this of it.
constexpr double STEP_TOLERANCE = 1e-10;
// Where no step improves on a point any more (rounding), the point is taken
// for the maximum only when the full step there is below this.
constexpr double STALLED_TOLERANCE = 1e-6;
// Share of |l*| within which two values of it are equal to rounding.
constexpr double ROUNDING_SLACK = 1e-13;
// A step overshoots when the slope of l* along it at its end is below minus
// this share of the slope at its start.
constexpr double OVERSHOOT = 0.9;

// Everything at one point b that a step or a verdict needs.
struct Point {
    bool defined = false;  // I(b) positive definite
    double penalized = -std::numeric_limits<double>::infinity();
    Eigen::VectorXd score;  // U*(b), the gradient of l*
    Eigen::LLT<Eigen::MatrixXd> information;
};

double log_sigmoid(double eta) { return eta > 0 ? -std::log1p(std::exp(-eta)) : eta - std::log1p(std::exp(eta)); }

Point evaluate(const Eigen::MatrixXd& x, const Eigen::VectorXd& trials, const Eigen::VectorXd& successes,
               const Eigen::VectorXd& b) {
    Point point;
    const Eigen::VectorXd eta = x * b;
    const Eigen::Index rows = x.rows();
    Eigen::VectorXd probability(rows), weight(rows);
    double log_likelihood = 0.0;
    for (Eigen::Index i = 0; i < rows; ++i) {
        const double p = 1.0 / (1.0 + std::exp(-eta[i]));
        probability[i] = p;
        weight[i] = trials[i] * p * (1.0 - p);
        // log p and log(1 - p) without cancellation far in either tail.
        log_likelihood += successes[i] * log_sigmoid(eta[i]) + (trials[i] - successes[i]) * log_sigmoid(-eta[i]);
    }
    point.information.compute(x.transpose() * weight.asDiagonal() * x);
    if (point.information.info() != Eigen::Success) return point;
    const Eigen::VectorXd diagonal = point.information.matrixL().toDenseMatrix().diagonal();
    if (!(diagonal.minCoeff() > 0.0) || !diagonal.allFinite()) return point;
    // log det I = 2 sum log L_kk for I = L L'.
    point.penalized = log_likelihood + diagonal.array().log().sum();
    point.defined = std::isfinite(point.penalized);
    // U*(b) = X'(k - n p + H (1/2 - p)), H_i = w_i x_i' I^-1 x_i, where
    // column i of A = L^-1 X' gives x_i' I^-1 x_i = |A_i|^2.
    const Eigen::MatrixXd a = point.information.matrixL().solve(x.transpose());
    Eigen::VectorXd residual(rows);
    for (Eigen::Index i = 0; i < rows; ++i) {
        const double hat = weight[i] * a.col(i).squaredNorm();
        residual[i] = successes[i] - trials[i] * probability[i] + hat * (0.5 - probability[i]);
    }
    point.score = x.transpose() * residual;
    return point;
}

FirthFit finished(const Eigen::VectorXd& b, const Point& point, int iterations, bool converged) {
    FirthFit fit;
    fit.converged = converged;
    fit.coefficients = b;
    fit.iterations = iterations;
    fit.penalized_log_likelihood = point.penalized;
    const Eigen::Index columns = b.size();
    const Eigen::MatrixXd inverse = point.information.solve(Eigen::MatrixXd::Identity(columns, columns));
    fit.standard_errors = inverse.diagonal().cwiseSqrt();
    return fit;
}

}  // namespace

double firth_penalized_log_likelihood(const Eigen::MatrixXd& x, const Eigen::VectorXd& trials,
                                      const Eigen::VectorXd& successes, const Eigen::VectorXd& coefficients) {
    return evaluate(x, trials, successes, coefficients).penalized;
}

FirthFit firth_logistic_fit(const Eigen::MatrixXd& x, const Eigen::VectorXd& trials,
                            const Eigen::VectorXd& successes) {
    FirthFit failed;
    Eigen::VectorXd b = Eigen::VectorXd::Zero(x.cols());
    Point point = evaluate(x, trials, successes, b);
    if (!point.defined) return failed;
    for (int iteration = 1; iteration <= MAX_ITERATIONS; ++iteration) {
        const Eigen::VectorXd direction = point.information.solve(point.score);
        if (!direction.allFinite()) return failed;
        const double full_step = direction.cwiseAbs().maxCoeff();
        if (full_step <= STEP_TOLERANCE) return finished(b, point, iteration, true);
        // The step along the direction is accepted when l* does not fall
        // (beyond its rounding) and the slope of l* along it has not turned
        // from rising to falling as steeply: I^-1 U* is not Newton's step
        // for l*, and near a maximum where the penalty bends l* it can
        // overshoot to a point as high on the far side, and back, for ever.
        // The slope comes from the score, which is exact where l* itself
        // is flat within its rounding.
        const double slope = point.score.dot(direction);
        const double slack = ROUNDING_SLACK * (1.0 + std::fabs(point.penalized));
        double length = 1.0;
        Eigen::VectorXd next;
        Point next_point;
        bool accepted = false;
        for (int halving = 0; halving <= MAX_HALVINGS && !accepted; ++halving, length *= 0.5) {
            next = b + length * direction;
            next_point = evaluate(x, trials, successes, next);
            accepted = next_point.defined && next_point.penalized >= point.penalized - slack &&
                       next_point.score.dot(direction) >= -OVERSHOOT * slope;
        }
        if (!accepted || next == b) {
            // No step improves on b: at the maximum within rounding, once
            // the full step there is negligible.
            return finished(b, point, iteration, full_step <= STALLED_TOLERANCE);
        }
        b = next;
        point = std::move(next_point);
    }
    return failed;
}
