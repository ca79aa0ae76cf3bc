#include "stats/interaction_lrt.h"

#include <gsl/gsl_cdf.h>

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "stats/firth_logistic.h"

namespace {

constexpr int MAX_ITERATIONS = 100;
// Sixty halvings shrink a step to 2^-60 of its length, less than the relative spacing of doubles.
constexpr int MAX_HALVINGS = 60;
// A fit is done when a full step changes the deviance by less than this
// share of it: Newton's method converges quadratically, so the step after
// such a change moves the deviance by far less than a rounding.
constexpr double RELATIVE_TOLERANCE = 1e-13;

// One joint genotype with its design row 1, g1, g2, g1*g2. The three-column fit reads only the
// first three entries, so the product must stay last.
struct WeightedCell {
    double x[4];
    double controls, cases;
};

// The upper two bits of the cell index are the stored value at the first locus, the lower two that
// at the second: cell 6 is values 1 and 2.
std::vector<WeightedCell> cells_of(const uint32_t counts[AIC_JOINT_CODES]) {
    std::vector<WeightedCell> cells;
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        const uint32_t controls = counts[cell * 2], cases = counts[cell * 2 + 1];
        if (controls + cases == 0) continue;
        const double g1 = decode_genotype(cell >> 2), g2 = decode_genotype(cell & 3);
        cells.push_back(WeightedCell{{1.0, g1, g2, g1 * g2}, static_cast<double>(controls), static_cast<double>(cases)});
    }
    return cells;
}

// log p and log(1 - p) for p = 1 / (1 + exp(-eta)), without overflow.
void log_probabilities(double eta, double& log_p, double& log_q) {
    // Branching on the sign keeps the argument of exp at or below zero. For eta = 800, exp(-800)
    // underflows to 0 and log_q is -800, where exp(800) would be infinite.
    if (eta > 0) {
        const double t = std::log1p(std::exp(-eta));
        log_p = -t;
        log_q = -eta - t;
    } else {
        const double t = std::log1p(std::exp(eta));
        log_p = eta - t;
        log_q = -t;
    }
}

// Minus twice the log-likelihood. With beta at zero each sample adds 2 ln 2, so 100 samples start
// at about 138.6.
template <int N>
double deviance_at(const std::vector<WeightedCell>& cells, const Eigen::Matrix<double, N, 1>& beta) {
    double sum = 0.0;
    for (const WeightedCell& cell : cells) {
        double eta = 0.0;
        for (int k = 0; k < N; ++k) eta += cell.x[k] * beta[k];
        double log_p, log_q;
        log_probabilities(eta, log_p, log_q);
        sum += cell.cases * log_p + cell.controls * log_q;
    }
    return -2.0 * sum;
}

// Square roots of the diagonal of the inverse information at `result`'s
// coefficients; left at 0 when it is not positive definite.
template <int N>
void set_standard_errors(const std::vector<WeightedCell>& cells, LogisticFit& result) {
    using Matrix = Eigen::Matrix<double, N, N>;
    Matrix information = Matrix::Zero();
    for (const WeightedCell& cell : cells) {
        double eta = 0.0;
        for (int k = 0; k < N; ++k) eta += cell.x[k] * result.coefficients[k];
        const double p = 1.0 / (1.0 + std::exp(-eta));
        const double w = (cell.cases + cell.controls) * p * (1.0 - p);
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) information(r, c) += cell.x[r] * w * cell.x[c];
    }
    const Eigen::LLT<Matrix> solver(information);
    if (solver.info() != Eigen::Success) return;
    const Matrix inverse = solver.solve(Matrix::Identity());
    for (int k = 0; k < N; ++k)
        if (inverse(k, k) > 0) result.standard_errors[k] = std::sqrt(inverse(k, k));
}

template <int N>
LogisticFit fit(const std::vector<WeightedCell>& cells) {
    using Vector = Eigen::Matrix<double, N, 1>;
    using Matrix = Eigen::Matrix<double, N, N>;
    Vector beta = Vector::Zero();
    LogisticFit result;
    double deviance = deviance_at<N>(cells, beta);
    for (int iteration = 1; iteration <= MAX_ITERATIONS; ++iteration) {
        Matrix information = Matrix::Zero();
        Vector score = Vector::Zero();
        for (const WeightedCell& cell : cells) {
            double eta = 0.0;
            for (int k = 0; k < N; ++k) eta += cell.x[k] * beta[k];
            const double p = 1.0 / (1.0 + std::exp(-eta));
            const double n = cell.cases + cell.controls;
            const double w = n * p * (1.0 - p);
            const double residual = cell.cases - n * p;
            for (int r = 0; r < N; ++r) {
                score[r] += cell.x[r] * residual;
                for (int c = 0; c < N; ++c) information(r, c) += cell.x[r] * w * cell.x[c];
            }
        }
        const Eigen::LDLT<Matrix> solver(information);
        if (solver.info() != Eigen::Success) return result;
        Vector step = solver.solve(score);
        if (!step.allFinite()) return result;
        Vector next = beta + step;
        double next_deviance = deviance_at<N>(cells, next);
        for (int halving = 0; halving < MAX_HALVINGS && !(next_deviance <= deviance); ++halving) {
            step *= 0.5;
            next = beta + step;
            next_deviance = deviance_at<N>(cells, next);
        }
        if (!(next_deviance <= deviance)) {
            // No step lowers the deviance any more: at the minimum, within
            // rounding, once the gradient is negligible.
            result.converged = score.cwiseAbs().maxCoeff() <= 1e-8 * (1.0 + std::fabs(deviance));
            result.deviance = deviance;
            result.iterations = iteration;
            for (int k = 0; k < N; ++k) result.coefficients[k] = beta[k];
            if (result.converged) set_standard_errors<N>(cells, result);
            return result;
        }
        const double change = deviance - next_deviance;
        beta = next;
        deviance = next_deviance;
        if (change <= RELATIVE_TOLERANCE * (std::fabs(deviance) + 0.1)) {
            result.converged = true;
            result.deviance = deviance;
            result.iterations = iteration;
            for (int k = 0; k < N; ++k) result.coefficients[k] = beta[k];
            set_standard_errors<N>(cells, result);
            return result;
        }
    }
    return result;
}

}  // namespace

LogisticFit fit_logistic_model(const uint32_t counts[AIC_JOINT_CODES], int columns) {
    const std::vector<WeightedCell> cells = cells_of(counts);
    return columns == 3 ? fit<3>(cells) : fit<4>(cells);
}

namespace {

// The penalized-likelihood ratio test of the product term: twice the gap
// between the penalized log-likelihoods of the full model and of the model
// without the product term, each at its own maximum with its own penalty.
InteractionTest firth_interaction_test(const uint32_t counts[AIC_JOINT_CODES]) {
    InteractionTest test;
    const std::vector<WeightedCell> cells = cells_of(counts);
    const Eigen::Index rows = static_cast<Eigen::Index>(cells.size());
    Eigen::MatrixXd x(rows, 4);
    Eigen::VectorXd trials(rows), successes(rows);
    for (Eigen::Index i = 0; i < rows; ++i) {
        for (int k = 0; k < 4; ++k) x(i, k) = cells[i].x[k];
        trials[i] = cells[i].cases + cells[i].controls;
        successes[i] = cells[i].cases;
    }
    const FirthFit full = firth_logistic_fit(x, trials, successes);
    const FirthFit main_effects = firth_logistic_fit(x.leftCols(3), trials, successes);
    if (!full.converged || !main_effects.converged) return test;
    test.defined = true;
    test.firth = true;
    // With a penalty of its own, the smaller model may come out a little
    // above the larger one: no evidence for the product term.
    const double gap = 2.0 * (full.penalized_log_likelihood - main_effects.penalized_log_likelihood);
    test.statistic = gap > 0 ? gap : 0.0;
    test.p_value = gsl_cdf_chisq_Q(test.statistic, 1.0);
    test.estimate = full.coefficients[3];
    test.standard_error = full.standard_errors[3];
    return test;
}

}  // namespace

InteractionTest interaction_test(const uint32_t counts[AIC_JOINT_CODES], DesignFault fault, FirthUse firth) {
    InteractionTest test;
    if (is_singular(fault)) return test;
    if (firth == FirthUse::always) return firth_interaction_test(counts);
    const bool fallback = firth == FirthUse::fallback;
    if (fault != DesignFault::none) return fallback ? firth_interaction_test(counts) : test;
    const LogisticFit full = fit_logistic_model(counts, 4);
    const LogisticFit main_effects = fit_logistic_model(counts, 3);
    if (!full.converged || !main_effects.converged) return fallback ? firth_interaction_test(counts) : test;
    test.defined = true;
    // The full model nests the other, so a negative difference is rounding.
    test.statistic = main_effects.deviance > full.deviance ? main_effects.deviance - full.deviance : 0.0;
    test.p_value = gsl_cdf_chisq_Q(test.statistic, 1.0);
    test.estimate = full.coefficients[3];
    test.standard_error = full.standard_errors[3];
    return test;
}
