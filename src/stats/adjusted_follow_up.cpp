/*
 * Fits three nested logistic models for a pair of loci and derives the odds ratio and both tests
 * from how much the fit improves between them. make_adjusted_fit_context runs once per data set;
 * adjusted_follow_up then only reads that context, builds the pair's design and checks its rank
 * before fitting anything. The column order matters: each smaller model is a left block of the
 * full design, and the product term is its last column. Each way out of adjusted_follow_up sets
 * the fit status, and where no estimate exists the numbers become NaN while the sample count
 * stays.
 */
#include "stats/adjusted_follow_up.h"

#include <gsl/gsl_cdf.h>

#include <cmath>

#include "stats/firth_logistic.h"

namespace {

// A column whose residual after the columns before it is below this share
// of its norm makes the design singular: far above the rounding of a QR
// decomposition of a few dozen unit columns, far below any genotype column
// that varies on the samples.
constexpr double RANK_TOLERANCE = 1e-9;

// Columns are scaled to unit length first, so the tolerance measures dependence between them and
// not a difference in units, such as a covariate in the thousands beside genotype codes.
bool full_rank(const Eigen::MatrixXd& x) {
    if (x.rows() < x.cols()) return false;
    Eigen::MatrixXd unit = x;
    for (Eigen::Index k = 0; k < unit.cols(); ++k) {
        const double norm = unit.col(k).norm();
        // Written as a negation so that a NaN norm is rejected along with zero. A product column
        // is all zero when no sample has nonzero codes at both loci.
        if (!(norm > 0)) return false;
        unit.col(k) /= norm;
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(unit);
    qr.setThreshold(RANK_TOLERANCE);
    return qr.rank() == unit.cols();
}

bool usable(const SampleLogisticFit& fit) { return fit.converged && !fit.separated; }

// The cause of the first ordinary fit that has no usable maximum.
AdjustedFit failure_of(const SampleLogisticFit& a, const SampleLogisticFit& b, const SampleLogisticFit& c) {
    // Convergence is checked across all three fits before separation is considered, so if the
    // first separates and the second runs out of passes, the answer is pass_limit.
    for (const SampleLogisticFit* fit : {&a, &b, &c})
        if (!fit->converged) return AdjustedFit::pass_limit;
    return AdjustedFit::separation;
}

void undefined(AdjustedFollowUp& result, AdjustedFit fit) {
    result.fit = fit;
    result.odds_ratio = result.standard_error = result.p_interaction = result.p_joint = std::nan("");
    result.statistic_interaction = std::nan("");
}

// A statistic that is negative or NaN counts as 0, which gives p = 1. Penalized differences can
// fall below zero because each model carries its own penalty.
double chi_square_p(double statistic, double df) { return gsl_cdf_chisq_Q(statistic > 0 ? statistic : 0.0, df); }

// The three models from Firth's fits; false when one does not converge.
bool firth_follow_up(const Eigen::MatrixXd& x, const Eigen::VectorXd& y, int covariate_columns,
                     AdjustedFollowUp& result) {
    const Eigen::VectorXd trials = Eigen::VectorXd::Ones(y.size());
    // The result is written only after all three fits converge, so a false return leaves it as the
    // caller had it.
    const FirthFit full = firth_logistic_fit(x, trials, y);
    if (!full.converged) return false;
    // With 2 covariates the full design has 6 columns; this model takes the first 5 and the
    // covariates-alone model the first 3.
    const FirthFit main_effects = firth_logistic_fit(x.leftCols(covariate_columns + 3), trials, y);
    if (!main_effects.converged) return false;
    const FirthFit covariates_alone = firth_logistic_fit(x.leftCols(covariate_columns + 1), trials, y);
    if (!covariates_alone.converged) return false;
    const Eigen::Index product = x.cols() - 1;
    result.fit = AdjustedFit::firth;
    result.odds_ratio = std::exp(full.coefficients[product]);
    result.standard_error = full.standard_errors[product];
    result.statistic_interaction = 2.0 * (full.penalized_log_likelihood - main_effects.penalized_log_likelihood);
    result.p_interaction = chi_square_p(result.statistic_interaction, 1.0);
    result.p_joint = chi_square_p(2.0 * (full.penalized_log_likelihood - covariates_alone.penalized_log_likelihood), 3.0);
    return true;
}

}  // namespace

const char* adjusted_fit_name(AdjustedFit fit) {
    switch (fit) {
        case AdjustedFit::converged: return "converged";
        case AdjustedFit::firth: return "firth";
        case AdjustedFit::separation: return "separation";
        case AdjustedFit::singular: return "singular";
        case AdjustedFit::pass_limit: return "pass_limit";
    }
    return "singular";
}

// The context keeps pointers to both arguments, so they must outlive it.
AdjustedFitContext make_adjusted_fit_context(const GenotypeData& data, const SampleCovariates& covariates) {
    AdjustedFitContext context;
    context.data = &data;
    context.covariates = &covariates;
    for (int s = 0; s < data.sample_count; ++s)
        if (covariates.complete[s]) context.samples.push_back(s);
    const Eigen::Index n = static_cast<Eigen::Index>(context.samples.size()), c = covariates.columns;
    Eigen::MatrixXd x(n, c + 1);
    Eigen::VectorXd y(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const int s = context.samples[i];
        x(i, 0) = 1.0;
        // Values lie sample by sample: with 3 covariates, sample 5's covariate 1 is at 5 * 3 + 1 =
        // 16.
        for (Eigen::Index k = 0; k < c; ++k) x(i, k + 1) = covariates.values[static_cast<size_t>(s) * c + k];
        y[i] = data.classes[s];
    }
    context.null_fit = sample_logistic_fit(x, y);
    return context;
}

AdjustedFollowUp adjusted_follow_up(const AdjustedFitContext& context, int first, int second, FirthUse firth) {
    const GenotypeData& data = *context.data;
    const SampleCovariates& covariates = *context.covariates;
    const int c = covariates.columns;
    // The design [1, covariates, g1, g2, g1*g2] of the samples called at both loci.
    std::vector<int> samples;
    std::vector<double> g1, g2;
    samples.reserve(context.samples.size());
    for (const int s : context.samples) {
        const int a = genotype_code(data, first, s), b = genotype_code(data, second, s);
        if (a == MISSING_GENOTYPE || b == MISSING_GENOTYPE) continue;
        samples.push_back(s);
        g1.push_back(a);
        g2.push_back(b);
    }
    AdjustedFollowUp result;
    result.n = static_cast<int64_t>(samples.size());
    const Eigen::Index n = static_cast<Eigen::Index>(samples.size());
    Eigen::MatrixXd x(n, c + 4);
    Eigen::VectorXd y(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const size_t s = static_cast<size_t>(samples[i]);
        x(i, 0) = 1.0;
        for (int k = 0; k < c; ++k) x(i, k + 1) = covariates.values[s * c + k];
        x(i, c + 1) = g1[i];
        x(i, c + 2) = g2[i];
        x(i, c + 3) = g1[i] * g2[i];
        y[i] = data.classes[s];
    }
    // This also catches too few samples: 2 covariates need at least 6.
    if (!full_rank(x)) {
        undefined(result, AdjustedFit::singular);
        return result;
    }
    if (firth == FirthUse::always) {
        if (!firth_follow_up(x, y, c, result)) undefined(result, AdjustedFit::pass_limit);
        return result;
    }

    // Each model starts from the estimate of the one it extends.
    const bool every_sample = samples.size() == context.samples.size();
    // The pair's samples are a subset of the context's, so equal sizes mean the same rows and the
    // shared fit can be reused.
    const SampleLogisticFit covariates_alone =
        every_sample ? context.null_fit : sample_logistic_fit(x.leftCols(c + 1), y);
    Eigen::VectorXd start = Eigen::VectorXd::Zero(c + 3);
    // The added coefficients start at 0, and so does the whole vector when the smaller fit did not
    // converge.
    if (covariates_alone.converged) start.head(c + 1) = covariates_alone.coefficients;
    const SampleLogisticFit main_effects = sample_logistic_fit(x.leftCols(c + 3), y, start);
    start = Eigen::VectorXd::Zero(c + 4);
    if (main_effects.converged) start.head(c + 3) = main_effects.coefficients;
    const SampleLogisticFit full = sample_logistic_fit(x, y, start);

    if (!usable(covariates_alone) || !usable(main_effects) || !usable(full)) {
        const AdjustedFit cause = failure_of(covariates_alone, main_effects, full);
        // If Firth's fits fail too, the status reports why the ordinary fits failed.
        if (firth == FirthUse::no || !firth_follow_up(x, y, c, result)) undefined(result, cause);
        return result;
    }
    result.fit = AdjustedFit::converged;
    result.odds_ratio = std::exp(full.coefficients[c + 3]);
    result.standard_error = full.standard_errors[c + 3];
    // Deviance already carries the factor 2 that the log-likelihood form needs.
    result.statistic_interaction = main_effects.deviance - full.deviance;
    result.p_interaction = chi_square_p(result.statistic_interaction, 1.0);
    result.p_joint = chi_square_p(covariates_alone.deviance - full.deviance, 3.0);
    return result;
}
