// Firth's penalized logistic regression: pairs cut from public array data,
// separated and not, against brglm2's fits (firth_reference.R), per sample
// and by the cells of the joint genotypes; the estimate against a literal
// penalized log-likelihood of the samples written out here; and when the
// follow-up test of a pair takes Firth's fits.
#include "stats/firth_logistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/load_genotype_data.h"
#include "support/cell_counts.h"
#include "support/failure_text.h"
#include "stats/fit_diagnosis.h"
#include "stats/interaction_lrt.h"

namespace {

// tests/data/fixtures/ge03d2/cut: 13 SNPs of ge03d2 (r-cran-genabel.data).
std::string fixture() { return std::string(EPIFRONT_SOURCE_DIR) + "/tests/data/fixtures/ge03d2/cut.bed"; }

struct FirthReference {
    const char* first;
    const char* second;
    int called;                  // samples called at both loci
    double coefficients[4];      // 1, g1, g2, g1*g2
    double standard_errors[4];
    double penalized_full;       // l*(b) of the full model at its estimate
    double penalized_main;       // the same for the model without the product term
    double statistic;            // 2 (l*_full - l*_main), 0 when negative
    double p_value;
};

// Rscript tests/stats/firth_reference.R tests/data/fixtures/ge03d2/cut rs9350372:rs8859182
//   rs1016877:rs5727555 rs5308242:rs7578698 rs9350372:rs5727555 rs7903146:rs2697133
// (Debian 12: r-cran-brglm2 0.9, brglmFit type "AS_mean", epsilon 1e-13.)
// The first four are separated on the samples called at both loci (the
// first has five joint genotypes for four coefficients, and its smaller
// model comes out above the full one), the last is not.
const FirthReference REFERENCES[] = {
    {"rs9350372", "rs8859182", 34, {3.0624639162559902e-17, 1.0986122886681071, -1.6063799519304269e-17, -0.54930614433405334}, {0.3872983346207417, 2.3416518386244634, 0.63245553203367588, 2.6180463454008343}, -22.239037039056544, -21.343386272412342, 0, 1},
    {"rs1016877", "rs5727555", 925, {-0.3120564050056745, 4.6617097967417909, 0.13178541789437154, -2.5355286605751561}, {0.54568037542979453, 3.5491233495559169, 0.27906578677631483, 1.7982018932047457}, -633.43297432133897, -635.20736231255137, 3.548775982424786, 0.059589392304005361},
    {"rs5308242", "rs7578698", 13, {-0.95551144502741614, 0.95551144502741614, 1.2824746787307584, -1.8317808230648132}, {0.78935221737632288, 1.61959159144425, 1.0275063166566081, 1.699736027770949}, -6.7542133614768556, -7.4403793876231088, 1.3723320522925064, 0.24141160866533759},
    {"rs9350372", "rs5727555", 926, {-0.48415200482624432, 4.0221808469042157, 0.14629131107682936, -1.6220684527840377}, {0.56152840501903822, 2.9056251657556049, 0.28732844146809927, 1.4612205095383364}, -620.76525227093623, -622.12806183075418, 2.7256191196358941, 0.098749822905010221},
    {"rs7903146", "rs2697133", 924, {0.088402068984550775, -0.87313198050995289, 0.24124283189569648, 0.81238188487463492}, {0.082184408135434719, 0.15915921536558156, 0.16753866068699963, 0.35315195444621766}, -610.64253524037895, -614.93202497187463, 8.5789794629913558, 0.0034006591496278911},
};

// brglm2 stops within 1e-13 of its step; both are then within this of the
// maximum. A coefficient that is 0 by the data's symmetry is ~1e-17 in
// either, so the comparison also allows this much absolutely.
constexpr double RELATIVE = 1e-8;
constexpr double ABSOLUTE = 1e-12;

bool close(double actual, double expected) {
    return std::fabs(actual - expected) <= RELATIVE * std::fabs(expected) + ABSOLUTE;
}

int locus_named(const GenotypeData& data, const std::string& name) {
    for (int locus = 0; locus < data.locus_count; ++locus)
        if (data.locus_names[locus] == name) return locus;
    return -1;
}

// The samples called at both loci, one row each: x = (1, g1, g2, g1*g2).
struct Samples {
    Eigen::MatrixXd x;
    Eigen::VectorXd trials, cases;
};

Samples called_samples(const GenotypeData& data, int first, int second) {
    std::vector<int> kept;
    for (int s = 0; s < data.sample_count; ++s)
        if (genotype_code(data, first, s) != MISSING_GENOTYPE && genotype_code(data, second, s) != MISSING_GENOTYPE)
            kept.push_back(s);
    Samples samples{Eigen::MatrixXd(kept.size(), 4), Eigen::VectorXd::Ones(kept.size()), Eigen::VectorXd(kept.size())};
    for (size_t i = 0; i < kept.size(); ++i) {
        const double g1 = genotype_code(data, first, kept[i]), g2 = genotype_code(data, second, kept[i]);
        samples.x.row(i) << 1.0, g1, g2, g1 * g2;
        samples.cases[i] = data.classes[kept[i]];
    }
    return samples;
}

// The joint-code counts (aic_kernel.h) of the same samples.
std::vector<uint32_t> called_counts(const GenotypeData& data, int first, int second) {
    std::vector<uint32_t> counts(AIC_JOINT_CODES, 0);
    for (int s = 0; s < data.sample_count; ++s) {
        const int g1 = genotype_code(data, first, s), g2 = genotype_code(data, second, s);
        if (g1 == MISSING_GENOTYPE || g2 == MISSING_GENOTYPE) continue;
        const int cell = (encode_genotype(g1) << 2) | encode_genotype(g2);
        ++counts[cell * 2 + data.classes[s]];
    }
    return counts;
}

// l(b) + 1/2 log det I(b), sample by sample, the determinant by Eigen's LU.
double literal_penalized(const Samples& samples, const Eigen::VectorXd& b) {
    double log_likelihood = 0.0;
    Eigen::MatrixXd information = Eigen::MatrixXd::Zero(b.size(), b.size());
    for (Eigen::Index i = 0; i < samples.x.rows(); ++i) {
        const Eigen::VectorXd xi = samples.x.row(i).head(b.size()).transpose();
        const double p = 1.0 / (1.0 + std::exp(-xi.dot(b)));
        log_likelihood += samples.cases[i] == 1 ? std::log(p) : std::log(1.0 - p);
        information += p * (1.0 - p) * xi * xi.transpose();
    }
    return log_likelihood + 0.5 * std::log(information.determinant());
}

class FirthAgainstBrglm2 : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(succeeded(load_genotype_data(fixture(), data), error)) << error;
    }
    GenotypeData data;
};

TEST_F(FirthAgainstBrglm2, TheFitOfTheSamplesGivesItsEstimatesErrorsAndPenalizedLikelihoods) {
    for (const FirthReference& r : REFERENCES) {
        SCOPED_TRACE(std::string(r.first) + " " + r.second);
        const Samples samples = called_samples(data, locus_named(data, r.first), locus_named(data, r.second));
        ASSERT_EQ(samples.x.rows(), r.called);
        const FirthFit full = firth_logistic_fit(samples.x, samples.trials, samples.cases);
        ASSERT_TRUE(full.converged);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(close(full.coefficients[k], r.coefficients[k])) << k << ": " << full.coefficients[k];
            EXPECT_TRUE(close(full.standard_errors[k], r.standard_errors[k])) << k << ": " << full.standard_errors[k];
        }
        EXPECT_TRUE(close(full.penalized_log_likelihood, r.penalized_full)) << full.penalized_log_likelihood;
        const FirthFit main = firth_logistic_fit(samples.x.leftCols(3), samples.trials, samples.cases);
        ASSERT_TRUE(main.converged);
        EXPECT_TRUE(close(main.penalized_log_likelihood, r.penalized_main)) << main.penalized_log_likelihood;
    }
}

// The same fits by the cells of the joint genotypes: the product term's
// estimate, its error and the penalized-likelihood ratio test.
TEST_F(FirthAgainstBrglm2, TheTestOfTheProductTermByTheCells) {
    for (const FirthReference& r : REFERENCES) {
        SCOPED_TRACE(std::string(r.first) + " " + r.second);
        const std::vector<uint32_t> counts = called_counts(data, locus_named(data, r.first), locus_named(data, r.second));
        const InteractionTest test = interaction_test(counts.data(), diagnose_design(counts.data()), FirthUse::always);
        ASSERT_TRUE(test.defined);
        EXPECT_TRUE(test.firth);
        EXPECT_TRUE(close(test.estimate, r.coefficients[3])) << test.estimate;
        EXPECT_TRUE(close(test.standard_error, r.standard_errors[3])) << test.standard_error;
        // The statistic is a difference of two values of some 600: its
        // digits below 1e-10 of those are rounding.
        EXPECT_NEAR(test.statistic, r.statistic, 1e-8) << test.statistic;
        EXPECT_NEAR(test.p_value, r.p_value, 1e-8) << test.p_value;
    }
}

// The estimate is the maximum of the penalized likelihood as written out
// sample by sample: its value there is the fit's, and no coordinate step
// either way raises it, while the slopes seen by central differences vanish.
TEST_F(FirthAgainstBrglm2, TheEstimateMaximisesTheLiteralPenalizedLikelihood) {
    for (const FirthReference& r : REFERENCES) {
        SCOPED_TRACE(std::string(r.first) + " " + r.second);
        const Samples samples = called_samples(data, locus_named(data, r.first), locus_named(data, r.second));
        for (int columns : {3, 4}) {
            const Samples model{samples.x.leftCols(columns), samples.trials, samples.cases};
            const FirthFit fit = firth_logistic_fit(model.x, model.trials, model.cases);
            ASSERT_TRUE(fit.converged);
            const double at = literal_penalized(model, fit.coefficients);
            EXPECT_NEAR(fit.penalized_log_likelihood, at, 1e-9 * std::fabs(at));
            EXPECT_NEAR(firth_penalized_log_likelihood(model.x, model.trials, model.cases, fit.coefficients), at,
                        1e-9 * std::fabs(at));
            for (int k = 0; k < columns; ++k) {
                const double h = 1e-4;
                Eigen::VectorXd up = fit.coefficients, down = fit.coefficients;
                up[k] += h;
                down[k] -= h;
                const double above = literal_penalized(model, up), below = literal_penalized(model, down);
                EXPECT_LT(above, at) << k;
                EXPECT_LT(below, at) << k;
                EXPECT_NEAR((above - below) / (2 * h), 0.0, 1e-6) << k;
            }
        }
    }
}

TEST(InteractionTestWithFirth, FirthStandsInWhereThePlainFitHasNoMaximum) {
    const std::vector<CellCount> overlapping = {{0, 0, 30, 20}, {0, 1, 20, 20}, {0, 2, 5, 4}, {1, 0, 20, 25}, {1, 1, 10, 15},
                                                {1, 2, 3, 5},   {2, 0, 4, 6},   {2, 1, 3, 2}, {2, 2, 1, 2}};
    const std::vector<CellCount> separated = {{0, 0, 5, 5}, {0, 1, 4, 6}, {1, 0, 6, 4}, {1, 1, 0, 7}};
    const std::vector<CellCount> singular = {{0, 2, 5, 5}, {1, 1, 4, 6}, {2, 0, 6, 4}};
    struct Case {
        const char* what;
        std::vector<CellCount> cells;
        FirthUse use;
        bool defined, firth;
    };
    const Case cases[] = {
        {"overlapping classes, fallback", overlapping, FirthUse::fallback, true, false},
        {"overlapping classes, no", overlapping, FirthUse::no, true, false},
        {"overlapping classes, always", overlapping, FirthUse::always, true, true},
        {"separated, fallback", separated, FirthUse::fallback, true, true},
        {"separated, no", separated, FirthUse::no, false, false},
        {"separated, always", separated, FirthUse::always, true, true},
        {"perfect LD, fallback", singular, FirthUse::fallback, false, false},
        {"perfect LD, always", singular, FirthUse::always, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> counts = joint_counts(c.cells);
        const InteractionTest test = interaction_test(counts.data(), diagnose_design(counts.data()), c.use);
        EXPECT_EQ(test.defined, c.defined);
        EXPECT_EQ(test.firth, c.firth);
        if (!test.defined) continue;
        EXPECT_TRUE(std::isfinite(test.estimate) && std::isfinite(test.standard_error) && test.standard_error > 0);
        EXPECT_GE(test.p_value, 0.0);
        EXPECT_LE(test.p_value, 1.0);
    }
    // Where the plain fit has its maximum, fallback is the plain test.
    const std::vector<uint32_t> counts = joint_counts(overlapping);
    const InteractionTest plain = interaction_test(counts.data(), DesignFault::none, FirthUse::no);
    const InteractionTest fallback = interaction_test(counts.data(), DesignFault::none, FirthUse::fallback);
    EXPECT_EQ(fallback.p_value, plain.p_value);
    EXPECT_EQ(fallback.estimate, plain.estimate);
    // The separated cell's product term stays finite under the penalty,
    // where the plain estimate runs off.
    const std::vector<uint32_t> apart = joint_counts(separated);
    EXPECT_GT(fit_logistic_model(apart.data(), 4).coefficients[3], 10);
    EXPECT_LT(interaction_test(apart.data(), DesignFault::separation, FirthUse::fallback).estimate, 10);
}

// A design whose columns are dependent has no information to invert.
TEST(FirthFit, ADependentDesignDoesNotConverge) {
    Eigen::MatrixXd x(4, 3);
    x << 1, 0, 0, 1, 1, 2, 1, 2, 4, 1, 0, 0;  // the last column twice the second
    const Eigen::VectorXd trials = Eigen::VectorXd::Constant(4, 10.0);
    Eigen::VectorXd cases(4);
    cases << 3, 5, 6, 4;
    EXPECT_FALSE(firth_logistic_fit(x, trials, cases).converged);
    EXPECT_TRUE(firth_logistic_fit(x.leftCols(2), trials, cases).converged);
}

}  // namespace
