// What the HTML report costs on a large front: the time to render the page
// and its size, for fronts of 5,000 to 2,000,000 pairs (half of them a
// staircase of finite scores, the other half NaN or far-off AICs), a cloud
// of 20,000 pairs, 250,000 pairs passing the screen of which the page lists
// 500, and a screen of 900 loci on 20 chromosomes (404,550 pairs, all drawn
// in the genome view). bench/run-report-benchmark.sh also times headless
// Chromium drawing the 400,000-pair page.
//
//   epifront-report-bench                  the benchmark
//   epifront-report-bench --page PATH N    writes the page of an N-pair front

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "report/html_report.h"

namespace {

ReportContent large_report(int64_t pairs) {
    ReportContent content;
    ReportRun& run = content.run;
    run.version = "bench";
    run.date = "2026-12-21 12:00:00 UTC";
    run.data_path = "study.bed";
    run.loci = 900;
    run.samples = 4000;
    run.cases = 2000;
    run.controls = 2000;
    run.pairs_scored = 50000000;
    run.bonferroni_threshold = 1e-9;
    run.null_aic = 5547.2;
    const int loci = 900;
    for (int k = 0; k < loci; ++k) {
        content.genome.chromosomes.push_back(std::to_string(1 + k / 45));
        content.genome.positions.push_back(100000 + 25000 * (k % 45));
    }
    for (int64_t k = 0; k < pairs; ++k) {
        ReportPair p;
        p.first = "rs" + std::to_string(1000000 + k);
        p.second = "rs" + std::to_string(2000000 + k);
        p.k2 = 5000.0 + static_cast<double>(k % (pairs / 2)) * 0.001;
        p.aic = k < pairs / 2 ? 5553.0 - static_cast<double>(k) * 1e-4 : (k % 3 ? NAN : 1e5 + static_cast<double>(k));
        p.significant = k % 5000 == 0;
        p.p_value = 1e-3 * static_cast<double>(k % 997);
        p.first_locus = static_cast<int>(k % loci);
        p.second_locus = static_cast<int>((k * 7 + 1) % loci);
        content.front.push_back(p);
    }
    for (int k = 0; k < 20000; ++k)
        content.sample.push_back({5100.0 + k * 0.01, 5540.0 + (k * 7919 % 1300) * 0.01});
    for (int k = 0; k < 500; ++k)
        content.significant.push_back({"rs" + std::to_string(k), "rs" + std::to_string(k + 1), 60.0, 1e-12, 5010.0,
                                       5550.0, false, k, k + 1});
    content.significant_total = 250000;
    for (int k = 0; k < loci; ++k) {
        content.screen.loci.push_back("rs" + std::to_string(1000000 + k));
        content.screen.locus_indices.push_back(k);
    }
    for (int64_t k = 0; k < static_cast<int64_t>(loci) * (loci - 1) / 2; ++k)
        content.screen.p_values.push_back(1.0 / static_cast<double>(1 + k % 100003));
    content.screen.threshold = run.bonferroni_threshold;
    return content;
}

void render_large_report(benchmark::State& state) {
    const ReportContent content = large_report(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = render_report(content);
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(render_large_report)->Arg(5000)->Arg(400000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--page") == 0) {
        std::ofstream(argv[2]) << render_report(large_report(std::atoll(argv[3])));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
