// Pairs per second of the scoring pass over the first pairs of one data
// file, with the CPU time the process used for them: the figure to compare
// orders of the work (and thread counts) on, without the load around it.
//
//   epifront-scan-rate FILE THREADS ROWS [REPEAT]
//
// ROWS first loci are scanned against every locus above them (ROWS 0: every
// pair); the best of REPEAT scans is printed (default 1).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/combinations.h"
#include "data/csv_loader.h"
#include "search/scoring_pass.h"

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: epifront-scan-rate FILE THREADS ROWS [REPEAT]\n");
        return 2;
    }
    GenotypeData data;
    if (const Failure failure = parse_genotype_csv(argv[1], data)) {
        std::printf("%s\n", failure->message.c_str());
        return 1;
    }
    const int threads = resolve_thread_count(std::atoi(argv[2]));
    const int rows = std::atoi(argv[3]);
    const int repeat = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    const int64_t all = binomial_coefficient(data.locus_count, 2);
    const int64_t end = rows <= 0 || rows >= data.locus_count - 1 ? all : pair_index(data.locus_count, rows, rows + 1);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    double best = 0, best_cpu = 0;
    size_t front_size = 0;
    for (int r = 0; r < repeat; ++r) {
        ScanOptions options;
        options.threads = threads;
        const double cpu_start = cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        const NondominatedFront front = score_pairs(data, log_factorials, ScoringRange{0, end}, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpu_seconds() - cpu_start;
        front_size = front.members.size();
        if (r == 0 || seconds < best) best = seconds, best_cpu = cpu;
    }
    std::printf("%lld pairs, %d threads: %.3f s, %.2fM pairs/s, cpu %.3f s (%.1f ns a pair of cpu), front %zu\n",
                static_cast<long long>(end), threads, best, end / best / 1e6, best_cpu, 1e9 * best_cpu / end,
                front_size);
    return 0;
}
