// What keeping a checkpoint costs a scan: the same pairs scored with and
// without the record that a checkpoint copies (every block's front merged
// under a lock), side by side, and one whole save (encode, write beside,
// fsync, rename) of the checkpoint of that scan. The save happens once a
// minute, so its cost per run is the save time divided by 60 s.
//
// Data: 1,000 loci x 2,000 samples, as the 1,000-locus benchmark of
// run-benchmarks.sh, random genotypes under Hardy-Weinberg proportions with
// 1% missing calls and a class independent of them; the first 60,000 pairs
// are scored on one thread.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/combinations.h"
#include "common/splitmix64.h"
#include "data/genotype_data.h"
#include "run/checkpoint/checkpoint_file.h"
#include "search/scan_record.h"
#include "search/scoring_pass.h"

namespace {

constexpr int LOCI = 1000;
constexpr int SAMPLES = 2000;
constexpr int64_t PAIRS = 60000;

const GenotypeData& bench_data() {
    static GenotypeData data;
    if (data.locus_count > 0) return data;
    SplitMix64 rng{20240};
    allocate_genotype_data(data, LOCI, SAMPLES);
    for (int l = 0; l < LOCI; ++l) {
        const double f = 0.05 + 0.45 * rng.uniform();
        for (int s = 0; s < SAMPLES; ++s) {
            int code = (rng.uniform() < f) + (rng.uniform() < f);
            if (rng.uniform() < 0.01) code = MISSING_GENOTYPE;
            set_genotype_code(data, l, s, code);
        }
    }
    for (int s = 0; s < SAMPLES; ++s) set_class_label(data, s, rng.uniform() < 0.5);
    for (int l = 0; l <= LOCI; ++l) data.locus_names.push_back("rs" + std::to_string(l));
    return data;
}

void BM_Scan(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    const GenotypeData& data = bench_data();
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    for (auto _ : state) {
        ScanRecord record;
        const NondominatedFront front =
            score_pairs(data, log_factorials, ScoringRange{0, PAIRS}, ScanOptions{1, nullptr, AicMissing::keep, recorded ? &record : nullptr});
        benchmark::DoNotOptimize(front.members.data());
    }
    state.counters["ns_per_pair"] = benchmark::Counter(static_cast<double>(PAIRS) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->ArgName("recorded")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_SaveCheckpoint(benchmark::State& state) {
    const GenotypeData& data = bench_data();
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    Parameters params;
    params.alpha = 0.05;
    Checkpoint checkpoint;
    checkpoint.identity = checkpoint_identity(data, params);
    checkpoint.combinations = binomial_coefficient(LOCI, 2);
    ScanRecord record;
    score_pairs(data, log_factorials, ScoringRange{0, PAIRS}, ScanOptions{1, nullptr, AicMissing::keep, &record});
    record.copy_into(checkpoint.scored, checkpoint.front);
    const std::string path = "checkpoint-bench-" + std::to_string(::getpid()) + ".ckpt";
    for (auto _ : state)
        if (const Failure failure = save_checkpoint(path, checkpoint)) state.SkipWithError(failure->message.c_str());
    state.counters["bytes"] = static_cast<double>(encode_checkpoint(checkpoint).size());
    state.counters["front"] = static_cast<double>(checkpoint.front.members.size() + checkpoint.front.nan_members.size());
    ::unlink(path.c_str());
}
BENCHMARK(BM_SaveCheckpoint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
