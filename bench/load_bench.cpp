// Loads one data file with the CSV reader and prints its counts and the time
// the load took, for measuring the reader on large generated files:
//
//   epifront-load-bench FILE [REPEATS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/csv_loader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: epifront-load-bench FILE [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
    double best = 0.0;
    for (int r = 0; r < repeats; ++r) {
        GenotypeData data;
        const auto start = std::chrono::steady_clock::now();
        const Failure failure = parse_genotype_csv(argv[1], data);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failure) {
            std::printf("%s\n", failure->message.c_str());
            return exit_status(failure->kind);
        }
        if (r == 0 || seconds < best) best = seconds;
        std::printf("loci %d, samples %d, class totals %d/%d, load %.3f s\n", data.locus_count,
                    data.sample_count, data.class_totals[0], data.class_totals[1], seconds);
    }
    if (repeats > 1) std::printf("best of %d: %.3f s\n", repeats, best);
    return 0;
}
