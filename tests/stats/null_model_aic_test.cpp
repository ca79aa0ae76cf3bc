#include "stats/null_model_aic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/aic_score.h"
#include "support/random_genotypes.h"

namespace {

// The intercept-only logistic model fitted by Newton's method, from zero,
// until the step vanishes: -2 log L plus 2 for its one parameter.
double fitted_null_aic(int cases, int controls) {
    const double n = cases + controls;
    double beta = 0.0;
    for (int pass = 0; pass < 100; ++pass) {
        const double p = 1.0 / (1.0 + std::exp(-beta));
        const double step = (cases - n * p) / (n * p * (1.0 - p));
        beta += step;
        if (std::fabs(step) < 1e-14) break;
    }
    const double p = 1.0 / (1.0 + std::exp(-beta));
    return 2.0 - 2.0 * (cases * std::log(p) + controls * std::log(1.0 - p));
}

TEST(NullModelAic, IsTheFittedInterceptOnlyModel) {
    const int counts[][2] = {{1, 1}, {3, 7}, {500, 500}, {1234, 37}, {5, 20000}};
    for (const auto& c : counts)
        EXPECT_NEAR(null_model_aic(c[0], c[1]), fitted_null_aic(c[0], c[1]), 1e-9 * fitted_null_aic(c[0], c[1]))
            << c[0] << " " << c[1];
    EXPECT_TRUE(std::isnan(null_model_aic(0, 10)));
    EXPECT_TRUE(std::isnan(null_model_aic(10, 0)));
}

// The pair model holds the intercept-only one and three parameters more, so
// a fit that reaches its maximum has an AIC of at most the null model's plus
// 6, with either treatment of missing calls (fewer samples only lower it).
TEST(NullModelAic, BoundsEveryConvergedPairFromAbove) {
    const GenotypeData data = random_genotype_data(12, 400, 7);
    const double ceiling = null_model_aic(data.class_totals[1], data.class_totals[0]) + 6.0;
    int finite = 0;
    for (const AicMissing missing : {AicMissing::keep, AicMissing::drop})
        for (int a = 0; a < data.locus_count; ++a)
            for (int b = a + 1; b < data.locus_count; ++b) {
                const double aic = aic_score(data, Combination{a, b}, missing);
                if (!std::isfinite(aic)) continue;
                ++finite;
                EXPECT_LE(aic, ceiling + 1e-6) << a << " " << b;
            }
    EXPECT_GT(finite, 100);
}

}  // namespace
