// Runs the scoring pass over every pair of one data file, with and without
// leaving out the fits of dominated pairs, and prints what each scan did: the
// pairs scored, the fits run and left out, the scan's time, and whether both
// fronts are the same bit for bit.
//
//   epifront-scan-counts FILE [THREADS]   (THREADS 0: all processors)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/combinations.h"
#include "data/csv_loader.h"
#include "search/scoring_pass.h"

namespace {

struct Scan {
    std::vector<ScoredPair> front;
    ScanCounts counts;
    double seconds = 0.0;
};

Scan scan(const GenotypeData& data, const LogFactorialTable& log_factorials, int threads, bool prune) {
    Scan result;
    const auto start = std::chrono::steady_clock::now();
    ScanOptions options;
    options.threads = threads;
    options.prune_fits = prune;
    options.counts = &result.counts;
    const NondominatedFront front =
        score_pairs(data, log_factorials, ScoringRange{0, binomial_coefficient(data.locus_count, 2)}, options);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.front = sorted_members(front);
    return result;
}

bool same_fronts(const std::vector<ScoredPair>& a, const std::vector<ScoredPair>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].index != b[i].index || std::memcmp(&a[i].k2, &b[i].k2, sizeof(double)) != 0 ||
            std::memcmp(&a[i].aic, &b[i].aic, sizeof(double)) != 0)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: epifront-scan-counts FILE [THREADS]\n");
        return 2;
    }
    GenotypeData data;
    if (const Failure failure = parse_genotype_csv(argv[1], data)) {
        std::printf("%s\n", failure->message.c_str());
        return 1;
    }
    const int threads = resolve_thread_count(argc > 2 ? std::atoi(argv[2]) : 1);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const Scan pruned = scan(data, log_factorials, threads, true);
    const Scan full = scan(data, log_factorials, threads, false);
    for (const Scan* s : {&pruned, &full})
        std::printf("%s: %lld pairs, %lld fits, %lld skipped (%.3f%%), front %zu, %.3f s on %d threads\n",
                    s == &pruned ? "pruned" : "every fit", static_cast<long long>(s->counts.pairs_scored),
                    static_cast<long long>(s->counts.exact_fits), static_cast<long long>(s->counts.fits_skipped),
                    s->counts.pairs_scored ? 100.0 * s->counts.fits_skipped / s->counts.pairs_scored : 0.0,
                    s->front.size(), s->seconds, threads);
    std::printf("fronts %s\n", same_fronts(pruned.front, full.front) ? "identical" : "DIFFERENT");
    return same_fronts(pruned.front, full.front) ? 0 : 1;
}
