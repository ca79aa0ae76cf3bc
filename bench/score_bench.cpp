// Cost per pair of the scores: the AIC one pair at a time and in batches,
// the literal per-sample IRLS that the AIC kernel replaces, the certificate
// that leaves a fit out and its question of a NaN alone or in batches, the
// 4 x 4 inverse, contingency table + K2 / + chi-square, the counts alone
// from planes in sample or class order, with and without missing calls, and
// what the scan does with a pair's counts before the certificate (K2, joint
// counts and saturated bound, separately or in one pass). Counter
// "ns_per_pair" is the figure to compare.
//
// Data: random genotypes under Hardy-Weinberg proportions with allele
// frequencies in [0.05, 0.5], 1% missing calls (none where a benchmark
// says), and a class of probability 1/2 independent of the genotypes, as in
// a real null scan.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include <Eigen/Dense>

#include "base/cpu_features.h"
#include "common/literal_aic.h"
#include "common/splitmix64.h"
#include "data/genotype_data.h"
#include "stats/aic_bound.h"
#include "stats/aic_finite_lanes.h"
#include "stats/aic_kernel.h"
#include "stats/aic_score.h"
#include "stats/chi_square_score.h"
#include "stats/class_planes.h"
#include "stats/contingency_complete.h"
#include "stats/contingency_table.h"
#include "stats/inverse4.h"
#include "stats/joint_counts.h"
#include "stats/k2_score.h"
#include "stats/pair_count_scores.h"

namespace {

using Rng = SplitMix64;

constexpr int LOCI = 48;  // 1128 pairs

struct BenchData {
    GenotypeData data;
    std::vector<std::vector<int>> codes;  // per locus, for the literal fit
    std::vector<int> labels;
    std::vector<Combination> pairs;
};

// `case_percent`: the share of cases among the samples; `missing_percent`:
// the share of missing calls.
const BenchData& bench_data(int samples, int case_percent = 50, int missing_percent = 1) {
    static std::map<std::tuple<int, int, int>, BenchData> cache;
    auto found = cache.find({samples, case_percent, missing_percent});
    if (found != cache.end()) return found->second;
    BenchData& b = cache[{samples, case_percent, missing_percent}];
    Rng rng{static_cast<uint64_t>(samples) * 7919 + 1};
    allocate_genotype_data(b.data, LOCI, samples);
    b.codes.assign(LOCI, std::vector<int>(samples));
    for (int l = 0; l < LOCI; ++l) {
        const double f = 0.05 + 0.45 * rng.uniform();
        for (int s = 0; s < samples; ++s) {
            int code = (rng.uniform() < f) + (rng.uniform() < f);
            if (rng.uniform() < missing_percent / 100.0) code = MISSING_GENOTYPE;
            b.codes[l][s] = code;
            set_genotype_code(b.data, l, s, code);
        }
    }
    b.labels.resize(samples);
    for (int s = 0; s < samples; ++s) {
        b.labels[s] = rng.uniform() < case_percent / 100.0;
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

double literal_aic(const BenchData& b, Combination pair, int* passes_out) {
    return ::literal_aic(b.codes[pair.locus[0]], b.codes[pair.locus[1]], b.labels, passes_out);
}

void BM_AicSingle(benchmark::State& state) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const Combination& pair : b.pairs) benchmark::DoNotOptimize(aic_score(b.data, pair));
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
}

void aic_batch(benchmark::State& state, AicMissing missing) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)));
    std::vector<double> out(b.pairs.size());
    for (auto _ : state) {
        aic_scores(b.data, b.pairs.data(), static_cast<int>(b.pairs.size()), out.data(), missing);
        benchmark::DoNotOptimize(out.data());
    }
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
}

void BM_AicBatch(benchmark::State& state) { aic_batch(state, AicMissing::keep); }

// aic_missing drop: the same kernel, the missing calls' cells summed as zeros.
void BM_AicBatchCompleteCases(benchmark::State& state) { aic_batch(state, AicMissing::drop); }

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

// The pairs the certificate is asked about, as the scan asks it: the
// threshold is the smallest of the pairs' exact AICs, so that nearly every
// pair is dominated, as on null data.
struct CertificatePairs {
    std::vector<uint32_t> counts;  // AIC_JOINT_CODES per pair
    double threshold = 0.0;
    XLogXTable table;
};

const CertificatePairs& certificate_pairs(int samples, int case_percent) {
    static std::map<std::pair<int, int>, CertificatePairs> cache;
    auto found = cache.find({samples, case_percent});
    if (found != cache.end()) return found->second;
    const BenchData& b = bench_data(samples, case_percent);
    CertificatePairs& c = cache[{samples, case_percent}];
    const size_t count = b.pairs.size();
    std::vector<double> aic(count);
    aic_scores(b.data, b.pairs.data(), static_cast<int>(count), aic.data());
    c.threshold = *std::min_element(aic.begin(), aic.end());
    c.counts.resize(count * AIC_JOINT_CODES);
    std::vector<uint8_t> codes(aic_code_buffer_size(b.data.sample_count) + 1);
    for (size_t k = 0; k < count; ++k)
        aic_build_joint_codes(b.data, b.pairs[k], codes.data(), &c.counts[k * AIC_JOINT_CODES]);
    c.table = make_x_log_x_table(b.data.sample_count);
    return c;
}

// The certificate that a pair's AIC exceeds a front member's. Arguments:
// samples, percent of cases. Counter "certified" is the share it certifies.
void BM_AicCertificate(benchmark::State& state) {
    const CertificatePairs& c = certificate_pairs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const size_t count = c.counts.size() / AIC_JOINT_CODES;
    int64_t certified = 0, asked = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < count; ++k) {
            const bool yes = aic_certainly_exceeds(&c.counts[k * AIC_JOINT_CODES], c.threshold, &c.table);
            certified += yes;
            benchmark::DoNotOptimize(yes);
        }
        asked += static_cast<int64_t>(count);
    }
    per_pair_counter(state, static_cast<int>(count));
    state.counters["certified"] = static_cast<double>(certified) / static_cast<double>(asked);
}

// The question that is left where the saturated bound decides, whether the
// fit can meet a NaN, on the same pairs (those of them whose saturated bound
// is above the threshold): one pair at a time, or AIC_FINITE_BATCH at a time
// through the entry the scan calls or one twin. Arguments: samples, percent
// of cases. Counter "finite" is the share free of a NaN, "first_pass" the
// share that the first pass settles alone.
enum class FiniteWay { one_by_one, chosen, portable, avx2, avx512 };

void BM_AicFiniteBatch(benchmark::State& state, FiniteWay way) {
    const CpuFeatures& cpu = cpu_features();
    if ((way == FiniteWay::avx2 && !cpu.avx2) || (way == FiniteWay::avx512 && !cpu.avx512f)) {
        state.SkipWithError("this processor cannot run the twin");
        return;
    }
    const CertificatePairs& c = certificate_pairs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint32_t> asked;
    for (size_t k = 0; k < c.counts.size() / AIC_JOINT_CODES; ++k) {
        const uint32_t* counts = &c.counts[k * AIC_JOINT_CODES];
        if (aic_saturated_bound_exceeds(counts, c.threshold, &c.table))
            asked.insert(asked.end(), counts, counts + AIC_JOINT_CODES);
    }
    const int count = static_cast<int>(asked.size() / AIC_JOINT_CODES);
    const auto* tables = reinterpret_cast<const uint32_t(*)[AIC_JOINT_CODES]>(asked.data());
    const AicFiniteBatch batch = way == FiniteWay::portable ? aic_trajectories_finite_portable
                                 : way == FiniteWay::avx2   ? aic_trajectories_finite_avx2
                                 : way == FiniteWay::avx512 ? aic_trajectories_finite_avx512
                                                            : aic_trajectories_finite;
    std::vector<char> finite(static_cast<size_t>(count) + AIC_FINITE_BATCH);
    for (auto _ : state) {
        if (way == FiniteWay::one_by_one) {
            for (int k = 0; k < count; ++k) finite[k] = aic_trajectory_is_finite(tables[k]);
        } else {
            bool verdicts[AIC_FINITE_BATCH];
            for (int first = 0; first < count; first += AIC_FINITE_BATCH) {
                const int n = std::min(AIC_FINITE_BATCH, count - first);
                batch(tables + first, n, verdicts);
                for (int k = 0; k < n; ++k) finite[first + k] = verdicts[k];
            }
        }
        benchmark::DoNotOptimize(finite.data());
    }
    per_pair_counter(state, count);
    int64_t free_of_nan = 0, first_pass = 0;
    for (int k = 0; k < count; ++k) {
        free_of_nan += finite[k];
        first_pass += aic_first_pass_settles(tables[k]);
    }
    state.counters["finite"] = count > 0 ? static_cast<double>(free_of_nan) / count : 0.0;
    state.counters["first_pass"] = count > 0 ? static_cast<double>(first_pass) / count : 0.0;
}

// What the scan does with a pair's counts before the certificate: K2, the
// joint counts and whether the saturated bound is above the threshold,
// either by the separate functions (the table as doubles, k2_score,
// joint_counts_from_table, aic_saturated_bound_exceeds) or in the one pass
// of score_pair_counts. The threshold is that of the certificate's
// benchmark; k2_only, K2 from the integer counts alone, is the floor that
// the other two work is above. Arguments: samples, 1 to include the counting.
enum class CountWork { separate, fused, k2_only };

void BM_PairCountWork(benchmark::State& state, CountWork work) {
    const int samples = static_cast<int>(state.range(0));
    const bool with_counting = state.range(1) != 0;
    const BenchData& b = bench_data(samples);
    const CertificatePairs& c = certificate_pairs(samples, 50);
    const LogFactorialTable log_factorials = make_log_factorial_table(samples + 1);
    const LocusMargins margins = make_locus_margins(b.data);
    const PairCountTables tables{b.data, margins, log_factorials, c.table, AicMissing::keep};
    std::vector<CellCounts> cells;
    for (const Combination& pair : b.pairs) cells.push_back(count_pair_cells(b.data, margins, pair));
    uint32_t joint[AIC_JOINT_CODES];
    int64_t above = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < b.pairs.size(); ++k) {
            const CellCounts counted = with_counting ? count_pair_cells(b.data, margins, b.pairs[k]) : cells[k];
            double k2;
            bool exceeds;
            if (work == CountWork::separate) {
                const ContingencyTable table = contingency_table_of(counted);
                k2 = k2_score(table, log_factorials);
                joint_counts_from_table(b.data, margins, b.pairs[k], table, joint);
                exceeds = aic_saturated_bound_exceeds(joint, c.threshold, &c.table);
            } else if (work == CountWork::k2_only) {
                k2 = k2_score(counted, log_factorials);
                exceeds = false;
            } else {
                const PairCountScores scores = score_pair_counts(tables, b.pairs[k], counted, joint);
                k2 = scores.k2;
                exceeds = scores.bounded && scores.saturated_bound > c.threshold;
            }
            above += exceeds;
            benchmark::DoNotOptimize(k2);
            benchmark::DoNotOptimize(joint);
        }
    }
    per_pair_counter(state, static_cast<int>(b.pairs.size()));
    benchmark::DoNotOptimize(above);
}

// The counts of every pair's table alone, from the planes in sample order
// or in class order (stats/class_planes.h, what the scan reads). Arguments:
// samples, percent of missing calls (with none every locus is complete and
// the nested counts serve; with 1% no locus of 2,000 samples or more is).
void BM_PairCounting(benchmark::State& state, bool class_order) {
    const BenchData& b = bench_data(static_cast<int>(state.range(0)), 50, static_cast<int>(state.range(1)));
    const LocusMargins margins = make_locus_margins(b.data);
    const ClassPlanes planes = make_class_planes(b.data);
    FirstLocusCodes first;
    for (auto _ : state)
        for (const Combination& pair : b.pairs) {
            const CellCounts cells = class_order ? count_pair_cells(b.data, margins, planes, first, pair)
                                                 : count_pair_cells(b.data, margins, pair);
            benchmark::DoNotOptimize(cells);
        }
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
BENCHMARK(BM_AicBatchCompleteCases)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AicLiteral)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContingencyK2)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContingencyChiSquare)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AicCertificate)->ArgsProduct({{400, 2000, 10000}, {50, 25, 17, 9}});
BENCHMARK_CAPTURE(BM_AicFiniteBatch, one_by_one, FiniteWay::one_by_one)->ArgsProduct({{400, 2000, 10000}, {50, 25, 9}});
BENCHMARK_CAPTURE(BM_AicFiniteBatch, chosen, FiniteWay::chosen)->ArgsProduct({{400, 2000, 10000}, {50, 25, 9}});
BENCHMARK_CAPTURE(BM_AicFiniteBatch, portable, FiniteWay::portable)->ArgsProduct({{400, 2000, 10000}, {50, 25, 9}});
BENCHMARK_CAPTURE(BM_AicFiniteBatch, avx2, FiniteWay::avx2)->ArgsProduct({{400, 2000, 10000}, {50, 25, 9}});
BENCHMARK_CAPTURE(BM_AicFiniteBatch, avx512, FiniteWay::avx512)->ArgsProduct({{400, 2000, 10000}, {50, 25, 9}});
BENCHMARK_CAPTURE(BM_PairCountWork, separate, CountWork::separate)->ArgsProduct({{400, 2000, 10000}, {0, 1}});
BENCHMARK_CAPTURE(BM_PairCountWork, fused, CountWork::fused)->ArgsProduct({{400, 2000, 10000}, {0, 1}});
BENCHMARK_CAPTURE(BM_PairCountWork, k2_only, CountWork::k2_only)->ArgsProduct({{400, 2000, 10000}, {0, 1}});
BENCHMARK_CAPTURE(BM_PairCounting, sample_order, false)->ArgsProduct({{400, 2000, 10000}, {0, 1}});
BENCHMARK_CAPTURE(BM_PairCounting, class_order, true)->ArgsProduct({{400, 2000, 10000}, {0, 1}});
BENCHMARK(BM_InverseMatrixXd);
BENCHMARK(BM_InverseEigenFixedCapacity);
BENCHMARK(BM_InverseCopy);

BENCHMARK_MAIN();
