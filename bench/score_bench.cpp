// Cost per pair of the scores: the AIC one pair at a time and in batches,
// the literal per-sample IRLS that the AIC kernel replaces, the 4 x 4 inverse,
// and contingency table + K2 / + chi-square. Counter "ns_per_pair" is the
// figure to compare.
//
// Data: random genotypes under Hardy-Weinberg proportions with allele
// frequencies in [0.05, 0.5], 1% missing calls, and a class of probability
// 1/2 independent of the genotypes, as in a real null scan.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <Eigen/Dense>

#include "data/genotype_data.h"
#include "stats/aic_score.h"
#include "stats/chi_square_score.h"
#include "stats/contingency_table.h"
#include "stats/inverse4.h"
#include "stats/k2_score.h"

namespace {

struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

constexpr int LOCI = 48;  // 1128 pairs

struct BenchData {
    GenotypeData data;
    std::vector<std::vector<int>> codes;  // per locus, for the literal fit
    std::vector<int> labels;
    std::vector<Combination> pairs;
};

const BenchData& bench_data(int samples) {
    static std::map<int, BenchData> cache;
    auto found = cache.find(samples);
    if (found != cache.end()) return found->second;
    BenchData& b = cache[samples];
    Rng rng{static_cast<uint64_t>(samples) * 7919 + 1};
    allocate_genotype_data(b.data, LOCI, samples);
    b.codes.assign(LOCI, std::vector<int>(samples));
    for (int l = 0; l < LOCI; ++l) {
        const double f = 0.05 + 0.45 * rng.uniform();
        for (int s = 0; s < samples; ++s) {
            int code = (rng.uniform() < f) + (rng.uniform() < f);
            if (rng.uniform() < 0.01) code = MISSING_GENOTYPE;
            b.codes[l][s] = code;
            set_genotype_code(b.data, l, s, code);
        }
    }
    b.labels.resize(samples);
    for (int s = 0; s < samples; ++s) {
        b.labels[s] = rng.uniform() < 0.5;
        set_class_label(b.data, s, b.labels[s]);
    }
    for (int a = 0; a < LOCI; ++a)
        for (int c = a + 1; c < LOCI; ++c) b.pairs.push_back(Combination{{a, c}});
    return b;
}

void per_pair_counter(benchmark::State& state, int pairs_per_iteration) {
    state.counters["ns_per_pair"] =
        benchmark::Counter(static_cast<double>(pairs_per_iteration) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The regression as written, sample by sample, with Eigen's dynamic matrix
// and fresh arrays per call; returns the number of passes through `passes`.
double literal_aic(const BenchData& b, Combination pair, int* passes_out) {
    const int n = static_cast<int>(b.labels.size());
    const int q = 4;
    std::vector<std::vector<int>> x(n, std::vector<int>(q));
    std::vector<int> y(n);
    for (int s = 0; s < n; ++s) {
        const int g1 = b.codes[pair.locus[0]][s], g2 = b.codes[pair.locus[1]][s];
        x[s] = {1, g1, g2, g1 * g2};
        y[s] = b.labels[s];
    }
    std::vector<double> theta(q, 0.0), eta(n), p(n), w(n), z(n), e(q);
    Eigen::MatrixXd xtwx(q, q);
    double change = 1.0, coefficient_sum = 0.0;
    int passes = 0;
    while (change > 0.001 && passes < 30) {
        const double previous = coefficient_sum;
        for (int s = 0; s < n; ++s) {
            eta[s] = 0.0;
            for (int j = 0; j < q; ++j) eta[s] = static_cast<double>(x[s][j]) * theta[j] + eta[s];
            p[s] = std::exp(eta[s]) / (std::exp(eta[s]) + 1);
            w[s] = (1 - p[s]) * p[s];
            z[s] = (w[s] * eta[s] + static_cast<double>(y[s])) - p[s];
        }
        xtwx.setZero();
        for (int r = 0; r < q; ++r)
            for (int c = 0; c < q; ++c)
                for (int s = 0; s < n; ++s)
                    xtwx(r, c) = (static_cast<double>(x[s][r]) * w[s]) * static_cast<double>(x[s][c]) + xtwx(r, c);
        xtwx = xtwx.inverse();
        for (int r = 0; r < q; ++r) {
            e[r] = 0.0;
            for (int s = 0; s < n; ++s) e[r] = static_cast<double>(x[s][r]) * z[s] + e[r];
        }
        for (int r = 0; r < q; ++r) {
            theta[r] = 0.0;
            for (int c = 0; c < q; ++c) theta[r] = xtwx(r, c) * e[c] + theta[r];
        }
        coefficient_sum = 0.0;
        for (int r = 0; r < q; ++r) coefficient_sum = std::fabs(theta[r]) + coefficient_sum;
        change = std::fabs(coefficient_sum - previous);
        passes += 1;
    }
    double deviance = 0.0;
    for (int s = 0; s < n; ++s) deviance = std::log(std::fabs(static_cast<double>(1 - y[s]) - p[s])) * (-2.0) + deviance;
    if (passes_out) *passes_out = passes;
    return static_cast<double>(2 * q) + deviance;
}

void BM_AicSingle(benchmark::State& state) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const Combination& pair : b.pairs) benchmark::DoNotOptimize(aic_score(b.data, pair));
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
}

void BM_AicBatch(benchmark::State& state) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    std::vector<double> out(b.pairs.size());
    for (auto _ : state) {
        aic_scores(b.data, b.pairs.data(), static_cast<int>(b.pairs.size()), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
}

// A slice of the pairs only: the literal fit is slow. Also reports the mean
// number of passes, which scales every AIC figure.
void BM_AicLiteral(benchmark::State& state) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    const int count = 32;
    long passes_total = 0, fits = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            int passes = 0;
            benchmark::DoNotOptimize(literal_aic(b, b.pairs[i * 31 % b.pairs.size()], &passes));
            passes_total += passes;
            ++fits;
        }
    }
    per_pair_counter(state, count);
    state.counters["passes_per_pair"] = static_cast<double>(passes_total) / static_cast<double>(fits);
}

void BM_ContingencyK2(benchmark::State& state) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    const LogFactorialTable log_factorials = make_log_factorial_table(b.data.sample_count + 1);
    for (auto _ : state)
        for (const Combination& pair : b.pairs)
            benchmark::DoNotOptimize(k2_score(build_contingency_table(b.data, pair), log_factorials));
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
}

void BM_ContingencyChiSquare(benchmark::State& state) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const Combination& pair : b.pairs)
            benchmark::DoNotOptimize(
                chi_square_score(build_contingency_table(b.data, pair), b.data.class_totals, b.data.sample_count));
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
}

// The inverse on a typical X'WX of the first pass, three ways.
std::vector<double> sample_matrix() {
    const BenchData& b = bench_data(2000);
    std::vector<double> m(16, 0.0);
    for (int s = 0; s < 2000; ++s) {
        const double g1 = b.codes[0][s], g2 = b.codes[1][s];
        const double x[4] = {1.0, g1, g2, g1 * g2};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[c * 4 + r] = (x[r] * 0.25) * x[c] + m[c * 4 + r];
    }
    return m;
}

void BM_InverseMatrixXd(benchmark::State& state) {
    const std::vector<double> m = sample_matrix();
    Eigen::MatrixXd a(4, 4);
    std::memcpy(a.data(), m.data(), 16 * sizeof(double));
    for (auto _ : state) {
        Eigen::MatrixXd inv = a.inverse();
        benchmark::DoNotOptimize(inv.data());
    }
}

void BM_InverseEigenFixedCapacity(benchmark::State& state) {
    const std::vector<double> m = sample_matrix();
    double out[16];
    for (auto _ : state) {
        epifront_inverse::invert_4x4_through_eigen(m.data(), out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_InverseCopy(benchmark::State& state) {
    const std::vector<double> m = sample_matrix();
    double out[16];
    for (auto _ : state) {
        inverse_4x4_partial_pivot(m.data(), out);
        benchmark::DoNotOptimize(out);
    }
}

}  // namespace

BENCHMARK(BM_AicSingle)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AicBatch)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AicLiteral)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContingencyK2)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContingencyChiSquare)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InverseMatrixXd);
BENCHMARK(BM_InverseEigenFixedCapacity);
BENCHMARK(BM_InverseCopy);

BENCHMARK_MAIN();
