#pragma once
// What the load benchmarks print about one timed load: its counts, its time,
// the size of the packed genotypes and a checksum of them, so that two
// readers of the same data can be seen to load the same bits.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/error.h"
#include "data/genotype_data.h"

// Times `load` (which fills a GenotypeData and returns its Failure) and
// prints the report; returns the process exit status.
template <typename Load>
int timed_load_report(Load load) {
    GenotypeData data;
    const auto start = std::chrono::steady_clock::now();
    const Failure failure = load(data);
    const auto stop = std::chrono::steady_clock::now();
    if (failure) {
        std::printf("%s\n", failure->message.c_str());
        return exit_status(failure->kind);
    }
    uint64_t checksum = 0;
    for (uint64_t word : data.planes) checksum = checksum * 31 + word;
    const double packed_mib = static_cast<double>(data.planes.size() * sizeof(uint64_t)) / (1 << 20);
    std::printf("loci %d, samples %d, class totals %d/%d\n", data.locus_count, data.sample_count,
                data.class_totals[0], data.class_totals[1]);
    std::printf("load %.3f s, packed genotypes %.1f MiB, checksum %016llx\n",
                std::chrono::duration<double>(stop - start).count(), packed_mib,
                static_cast<unsigned long long>(checksum));
    return 0;
}
