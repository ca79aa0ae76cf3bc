// The logistic-regression AIC: the worked numbers, bit-for-bit agreement with
// a literal per-sample IRLS written here, and agreement within the early stop
// with an independent, fully converged maximum-likelihood fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "common/literal_aic.h"
#include "common/splitmix64.h"
#include "stats/aic_score.h"
#include "support/same_bits.h"

namespace {

using Rng = SplitMix64;

// Codes per locus (loci x samples) and the class labels.
struct Table {
    std::vector<std::vector<int>> codes;
    std::vector<int> labels;
};

GenotypeData make_data(const Table& table) {
    GenotypeData data;
    const int loci = static_cast<int>(table.codes.size());
    const int n = static_cast<int>(table.labels.size());
    allocate_genotype_data(data, loci, n);
    for (int l = 0; l < loci; ++l)
        for (int s = 0; s < n; ++s) set_genotype_code(data, l, s, table.codes[l][s]);
    for (int s = 0; s < n; ++s) set_class_label(data, s, table.labels[s]);
    return data;
}

double literal_aic(const Table& table, int a, int b) {
    return ::literal_aic(table.codes[a], table.codes[b], table.labels);
}

std::string show(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", v, v);
    return text;
}

// -2 ln(1/2) added once per sample, as the deviance accumulates it.
double one_pass_aic(int n) {
    double deviance = 0.0;
    for (int s = 0; s < n; ++s) deviance = std::log(0.5) * (-2.0) + deviance;
    return 8.0 + deviance;
}

TEST(AicScore, WorkedNumbers) {
    struct Case {
        const char* what;
        Table table;
    };
    std::vector<Case> cases;
    // Every cell holds as many cases as controls: X'(y - 1/2) is exactly 0, so
    // the first pass gives θ = 0 and a change of 0.
    {
        Table t{{{}, {}}, {}};
        for (int g1 = 0; g1 < 4; ++g1)
            for (int g2 = 0; g2 < 4; ++g2)
                for (int y = 0; y < 2; ++y)
                    for (int rep = 0; rep < 3; ++rep) {
                        t.codes[0].push_back(g1);
                        t.codes[1].push_back(g2);
                        t.labels.push_back(y);
                    }
        cases.push_back({"balanced cells, missing codes included", t});
    }
    // The first locus is 0 in every sample: X'WX is singular, θ is NaN.
    for (int n : {1, 7, 64, 129}) {
        Rng rng{static_cast<uint64_t>(n)};
        Table t{{std::vector<int>(n, 0), {}}, {}};
        for (int s = 0; s < n; ++s) {
            t.codes[1].push_back(rng.below(4));
            t.labels.push_back(rng.below(2));
        }
        cases.push_back({"first locus constant at 0", t});
        std::swap(t.codes[0], t.codes[1]);
        cases.push_back({"second locus constant at 0", t});
    }
    for (const Case& c : cases) {
        const GenotypeData data = make_data(c.table);
        const int n = data.sample_count;
        const double score = aic_score(data, Combination{{0, 1}});
        EXPECT_TRUE(same_bits(score, one_pass_aic(n))) << c.what << " n=" << n << ": " << show(score);
        EXPECT_NEAR(score, 8.0 + 2.0 * n * std::log(2.0), 1e-9 * n) << c.what;
    }

    GenotypeData empty = make_data(Table{{{}, {}}, {}});
    EXPECT_TRUE(same_bits(aic_score(empty, Combination{{0, 1}}), 8.0));
    double batch[3];
    const Combination pairs[3] = {{{0, 1}}, {{1, 0}}, {{0, 0}}};
    aic_scores(empty, pairs, 3, batch);
    for (double v : batch) EXPECT_TRUE(same_bits(v, 8.0));
}

// Data sets that reach every path of the fit: ordinary ones, missing codes,
// constant loci, a single rare genotype (divergence to infinite and NaN
// scores), one class only, and the sample counts around word boundaries.
Table generated_table(Rng& rng, int n, int kind) {
    const int loci = 6;
    Table t;
    t.codes.assign(loci, std::vector<int>(n, 0));
    t.labels.assign(n, 0);
    const double missing = kind % 3 == 0 ? 0.0 : (kind % 3 == 1 ? 0.02 : 0.25);
    for (int l = 0; l < loci; ++l) {
        const double freq = 0.05 + 0.9 * rng.uniform();
        for (int s = 0; s < n; ++s) {
            int g = (rng.uniform() < freq) + (rng.uniform() < freq);
            if (rng.uniform() < missing) g = 3;
            t.codes[l][s] = g;
        }
    }
    // Locus 3 constant at 0, locus 4 a single 2 among 0s, locus 5 a single 3.
    if (kind & 4) {
        std::fill(t.codes[3].begin(), t.codes[3].end(), 0);
        std::fill(t.codes[4].begin(), t.codes[4].end(), 0);
        std::fill(t.codes[5].begin(), t.codes[5].end(), 0);
        if (n > 0) {
            t.codes[4][rng.below(n)] = 2;
            t.codes[5][rng.below(n)] = 3;
        }
    }
    const double base = (kind & 8) ? -3.0 : 0.0;
    const double effect = (kind & 16) ? 1.5 : 0.3;
    for (int s = 0; s < n; ++s) {
        const int g1 = t.codes[0][s] == 3 ? 1 : t.codes[0][s], g2 = t.codes[1][s] == 3 ? 1 : t.codes[1][s];
        const double eta = base + effect * ((g1 + g2) % 2) - 0.2 * g1;
        t.labels[s] = rng.uniform() < std::exp(eta) / (1 + std::exp(eta));
    }
    if ((kind & 96) == 96) std::fill(t.labels.begin(), t.labels.end(), (kind >> 1) & 1);
    // The rare genotype's sample is a case: its coefficient runs off.
    if ((kind & 4) && n > 0)
        for (int s = 0; s < n; ++s)
            if (t.codes[4][s] == 2) t.labels[s] = 1;
    return t;
}

TEST(AicScore, SameBitsAsLiteralPerSampleIrls) {
    const int sample_counts[] = {0, 1, 2, 3, 5, 31, 63, 64, 65, 127, 128, 129, 200, 1000, 2500};
    int finite = 0, infinite = 0, not_a_number = 0, checked = 0;
    uint64_t seed = 1;
    for (int n : sample_counts) {
        const int kinds = n >= 1000 ? 24 : 128;
        for (int kind = 0; kind < kinds; ++kind) {
            const int variant = n >= 1000 ? (kind * 5) % 128 : kind;
            Rng rng{seed++};
            const Table table = generated_table(rng, n, variant);
            const GenotypeData data = make_data(table);
            const int loci = data.locus_count;
            std::vector<Combination> pairs;
            std::vector<double> expected;
            for (int a = 0; a < loci; ++a)
                for (int b = a + 1; b < loci; ++b) {
                    pairs.push_back(Combination{{a, b}});
                    expected.push_back(literal_aic(table, a, b));
                }
            // The batch in a rotated order, so that pairs with different
            // numbers of passes share the kernel's slots.
            const int count = static_cast<int>(pairs.size());
            const int shift = kind % count;
            std::vector<Combination> rotated(count);
            for (int i = 0; i < count; ++i) rotated[i] = pairs[(i + shift) % count];
            std::vector<double> batch(count);
            aic_scores(data, rotated.data(), count, batch.data());
            for (int i = 0; i < count; ++i) {
                const double single = aic_score(data, pairs[i]);
                const double from_batch = batch[(i - shift + count) % count];
                ASSERT_TRUE(same_bits(single, expected[i]))
                    << "n=" << n << " kind=" << variant << " pair " << pairs[i].locus[0] << ","
                    << pairs[i].locus[1] << ": " << show(single) << " literal " << show(expected[i]);
                ASSERT_TRUE(same_bits(from_batch, expected[i]))
                    << "batch, n=" << n << " kind=" << variant << " pair " << pairs[i].locus[0] << ","
                    << pairs[i].locus[1];
                ++checked;
                if (std::isnan(expected[i]))
                    ++not_a_number;
                else if (std::isinf(expected[i]))
                    ++infinite;
                else
                    ++finite;
            }
        }
    }
    // The generated families must reach the divergent outcomes, or the
    // comparison would not cover them.
    EXPECT_GT(infinite, 0);
    EXPECT_GT(not_a_number, 0);
    EXPECT_GT(finite, checked / 2);
    RecordProperty("pairs", std::to_string(checked));
}

// Complete cases: the fit of the samples called at both loci, bit for bit
// the literal fit of those samples alone, on every family of data sets and
// in batches whose slots mix pairs with different numbers of passes.
TEST(AicScore, CompleteCaseFitIsTheLiteralFitOfTheCalledSamples) {
    const int sample_counts[] = {0, 1, 2, 5, 63, 64, 65, 129, 400, 1500};
    int finite = 0, diverged = 0, checked = 0;
    uint64_t seed = 9001;
    for (int n : sample_counts) {
        const int kinds = n >= 1000 ? 24 : 128;
        for (int kind = 0; kind < kinds; ++kind) {
            const int variant = n >= 1000 ? (kind * 5) % 128 : kind;
            Rng rng{seed++};
            const Table table = generated_table(rng, n, variant);
            const GenotypeData data = make_data(table);
            std::vector<Combination> pairs;
            for (int a = 0; a < data.locus_count; ++a)
                for (int b = a + 1; b < data.locus_count; ++b) pairs.push_back(Combination{{a, b}});
            const int count = static_cast<int>(pairs.size());
            std::vector<double> batch(count);
            aic_scores(data, pairs.data(), count, batch.data(), AicMissing::drop);
            for (int i = 0; i < count; ++i) {
                const int a = pairs[i].locus[0], b = pairs[i].locus[1];
                const double expected = literal_complete_case_aic(table.codes[a], table.codes[b], table.labels);
                const double single = aic_score(data, pairs[i], AicMissing::drop);
                ASSERT_TRUE(same_bits(single, expected)) << "n=" << n << " kind=" << variant << " pair " << a
                                                         << "," << b << ": " << show(single) << " literal "
                                                         << show(expected);
                ASSERT_TRUE(same_bits(batch[i], expected)) << "batch, n=" << n << " kind=" << variant;
                ++checked;
                if (std::isfinite(expected)) ++finite;
                else ++diverged;
            }
        }
    }
    EXPECT_GT(diverged, 0);
    EXPECT_GT(finite, checked / 2);
}

// With complete cases the model does not depend on which allele is counted:
// recoding 0 <-> 2 at a locus is a linear change of the coefficients that
// maps θ = 0 to θ = 0, and Newton steps commute with it, so pass for pass
// both codings have the same probabilities and, when they stop after the
// same pass, the same AIC up to rounding. The stopping rule, though, looks at
// the sum of |θ|, which the recoding changes: one coding may run one pass
// more, and then the two AICs differ by the last step's gain (at most the
// early-stop margin); a fit that never converges (30 passes) may end
// anywhere. With missing codes entering as 3 the model itself changes.
TEST(AicScore, CompleteCaseFitDoesNotDependOnTheAlleleCoding) {
    const auto recoded = [](std::vector<int> codes) {
        for (int& g : codes)
            if (g != 3) g = 2 - g;
        return codes;
    };
    int same_passes = 0, other_passes = 0, keep_differs = 0, compared = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rng rng{seed * 7919};
        // Ordinary and missing-heavy data with real effects.
        const Table table = generated_table(rng, 300 + 97 * static_cast<int>(seed % 5), (seed % 2 ? 1 : 2) | 16);
        Table other = table;
        other.codes[0] = recoded(table.codes[0]);
        other.codes[2] = recoded(table.codes[2]);
        const GenotypeData data = make_data(table), flipped = make_data(other);
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b) {
                if (a != 0 && a != 2 && b != 2) continue;  // neither locus recoded
                const Combination pair{{a, b}};
                const double x = aic_score(data, pair, AicMissing::drop);
                const double y = aic_score(flipped, pair, AicMissing::drop);
                int px = 0, py = 0;
                literal_complete_case_aic(table.codes[a], table.codes[b], table.labels, &px);
                literal_complete_case_aic(other.codes[a], other.codes[b], other.labels, &py);
                const std::string where = "seed " + std::to_string(seed) + " pair " + std::to_string(a) + "," +
                                          std::to_string(b) + ": " + show(x) + " " + show(y) + ", passes " +
                                          std::to_string(px) + " " + std::to_string(py);
                ++compared;
                if (std::fabs(aic_score(data, pair) - aic_score(flipped, pair)) > 1e-6 * std::fabs(x))
                    ++keep_differs;
                if (px == 30 || py == 30) continue;
                if (px == py) {
                    EXPECT_LE(std::fabs(x - y), 1e-9 * std::fabs(x)) << where;
                    ++same_passes;
                } else {
                    EXPECT_LE(std::fabs(x - y), 0.01) << where;
                    ++other_passes;
                }
            }
    }
    EXPECT_GT(same_passes, 2 * other_passes);
    // The recoding touches the pairs for real: keeping missing codes as 3
    // gives other AICs for most of them.
    EXPECT_GT(keep_differs, compared / 2);
}

// A batch longer than the kernel's slots, with repeated pairs and pairs
// given in both orders (the product column is the same, g1 and g2 swap).
TEST(AicScore, BatchEqualsSingleScores) {
    Rng rng{77};
    const Table table = generated_table(rng, 300, 1 | 4);
    const GenotypeData data = make_data(table);
    std::vector<Combination> pairs;
    for (int i = 0; i < 37; ++i) pairs.push_back(Combination{{rng.below(6), rng.below(6)}});
    for (int count : {1, 2, 3, 4, 5, 8, 9, 37}) {
        std::vector<double> batch(count);
        aic_scores(data, pairs.data(), count, batch.data());
        for (int i = 0; i < count; ++i) {
            const double expected = literal_aic(table, pairs[i].locus[0], pairs[i].locus[1]);
            EXPECT_TRUE(same_bits(batch[i], expected)) << "count " << count << " entry " << i;
        }
    }
}

// The shared lanes of the pass table rest on (g1*w)*g2 == (g2*w)*g1 for codes
// 0..3 and every weight that (1-p)*p can give, subnormal ones included.
TEST(AicScore, SwappedCodeFactorsRoundAlike) {
    Rng rng{5};
    for (int i = 0; i < 2000000; ++i) {
        double w;
        if (i % 4 == 0) {
            const double p = std::ldexp(rng.uniform(), -rng.below(1080));
            w = (1 - p) * p;
        } else {
            w = std::ldexp(0.5 + 0.5 * rng.uniform(), -2 - rng.below(1080));
        }
        for (int g1 = 0; g1 < 4; ++g1)
            for (int g2 = 0; g2 < 4; ++g2)
                ASSERT_TRUE(same_bits((g1 * w) * g2, (g2 * w) * g1)) << show(w) << " " << g1 << " " << g2;
    }
}

// Plain Newton iterations on the log-likelihood to a step of 1e-12: the
// maximum-likelihood AIC, independent of the IRLS bookkeeping.
double converged_aic(const Table& table, int a, int b) {
    const int n = static_cast<int>(table.labels.size());
    Eigen::Vector4d beta = Eigen::Vector4d::Zero();
    auto design = [&](int s) {
        const double g1 = table.codes[a][s], g2 = table.codes[b][s];
        return Eigen::Vector4d(1.0, g1, g2, g1 * g2);
    };
    for (int iteration = 0; iteration < 100; ++iteration) {
        Eigen::Vector4d gradient = Eigen::Vector4d::Zero();
        Eigen::Matrix4d hessian = Eigen::Matrix4d::Zero();
        for (int s = 0; s < n; ++s) {
            const Eigen::Vector4d x = design(s);
            const double prob = 1.0 / (1.0 + std::exp(-x.dot(beta)));
            gradient += (table.labels[s] - prob) * x;
            hessian += prob * (1.0 - prob) * x * x.transpose();
        }
        const Eigen::Vector4d step = hessian.ldlt().solve(gradient);
        beta += step;
        if (step.cwiseAbs().maxCoeff() < 1e-12) break;
    }
    double log_likelihood = 0.0;
    for (int s = 0; s < n; ++s) {
        const double eta = design(s).dot(beta);
        log_likelihood += table.labels[s] ? -std::log1p(std::exp(-eta)) : -std::log1p(std::exp(eta));
    }
    return 8.0 - 2.0 * log_likelihood;
}

TEST(AicScore, AgreesWithConvergedMaximumLikelihoodFit) {
    // Well-behaved data: every cell populated, a real effect of both loci and
    // of their product, no separation.
    Rng rng{2024};
    const int n = 3000;
    Table table;
    table.codes.assign(3, std::vector<int>(n));
    table.labels.assign(n, 0);
    for (int s = 0; s < n; ++s) {
        for (int l = 0; l < 3; ++l) table.codes[l][s] = rng.uniform() < 0.03 ? 3 : rng.below(3);
        const int g1 = table.codes[0][s], g2 = table.codes[1][s];
        const double eta = -0.8 + 0.5 * g1 - 0.3 * g2 + 0.25 * g1 * g2;
        table.labels[s] = rng.uniform() < 1.0 / (1.0 + std::exp(-eta));
    }
    const GenotypeData data = make_data(table);
    const Combination pairs[] = {{{0, 1}}, {{0, 2}}, {{1, 2}}};
    for (const Combination& pair : pairs) {
        const double exact = converged_aic(table, pair.locus[0], pair.locus[1]);
        const double score = aic_score(data, pair);
        // The passes stop once the coefficient sum moves by at most 0.001, and
        // the deviance is taken at the coefficients the last pass started from:
        // at most a small excess above the minimum, never less than it.
        EXPECT_GE(score, exact - 1e-9) << pair.locus[0] << "," << pair.locus[1];
        EXPECT_LE(score, exact + 0.01) << pair.locus[0] << "," << pair.locus[1];
    }
    // The fit depends on the data: the three pairs differ well beyond that.
    EXPECT_GT(std::fabs(aic_score(data, pairs[0]) - aic_score(data, pairs[1])), 1.0);
}

}  // namespace
