// Load time and memory of the PLINK fileset reader, to be run under
// /usr/bin/time -v for the peak resident size:
//
//   epifront-plink-load-bench write PREFIX LOCI SAMPLES [SEED]   writes PREFIX.bed/.bim/.fam
//   epifront-plink-load-bench load FILE.bed                      loads it once and reports
//
// The written genotypes come from a fixed splitmix64 stream (about 1 % missing
// calls, classes half and half), so the same arguments give the same bytes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/plink_writer.h"
#include "common/splitmix64.h"
#include "data/plink_loader.h"
#include "load_report.h"

namespace {

int write_fileset(const std::string& prefix, int loci, int samples, uint64_t seed) {
    std::vector<std::string> names(loci);
    for (int c = 0; c < loci; ++c) names[c] = "rs" + std::to_string(c + 1);
    std::vector<int> classes(samples);
    for (int s = 0; s < samples; ++s) classes[s] = static_cast<int>(splitmix64_hash(seed ^ (uint64_t{1} << 63) ^ s) & 1);
    write_plink_bed(prefix + ".bed", loci, samples, [&](int locus, int sample) {
        const uint64_t r = splitmix64_hash(seed ^ (static_cast<uint64_t>(locus) << 32) ^ static_cast<uint64_t>(sample));
        if (r % 100 == 0) return 3;
        return static_cast<int>((r >> 8) % 3);
    });
    write_text_file(prefix + ".bim", plink_bim_text(names));
    write_text_file(prefix + ".fam", plink_fam_text(classes));
    return 0;
}

int load_fileset(const std::string& bed_path) {
    return timed_load_report(
        [&](GenotypeData& data) { return parse_plink_fileset(bed_path, data); });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && (argc == 5 || argc == 6))
        return write_fileset(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                             argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 1);
    if (mode == "load" && argc == 3) return load_fileset(argv[2]);
    std::fprintf(stderr, "usage: epifront-plink-load-bench write PREFIX LOCI SAMPLES [SEED]\n"
                         "       epifront-plink-load-bench load FILE.bed\n");
    return 2;
}
