// Load time of the VCF reader, to be run under /usr/bin/time -v for the peak
// resident size (bench/run-vcf-load-benchmark.sh runs it beside PLINK 1.9):
//
//   epifront-vcf-load-bench write PREFIX LOCI SAMPLES [SEED]   writes PREFIX.vcf.gz and PREFIX.pheno
//   epifront-vcf-load-bench load FILE PHENOTYPES [THREADS [htslib-calls]]
//                                                              loads it once and reports; with
//                                                              htslib-calls, htslib parses every call
//
// The genotypes are those that epifront-plink-load-bench writes for the same
// arguments (about 1 % missing calls, classes half and half), as ALT allele
// counts, so that the checksums of the two loads can be compared.

#include <htslib/bgzf.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/splitmix64.h"
#include "data/vcf_loader.h"
#include "load_report.h"

namespace {

int write_vcf(const std::string& prefix, int loci, int samples, uint64_t seed) {
    BGZF* out = bgzf_open((prefix + ".vcf.gz").c_str(), "w");
    if (!out || bgzf_mt(out, 8, 256) != 0) return 1;
    std::string text = "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    std::string pheno;
    for (int s = 0; s < samples; ++s) {
        const std::string id = std::to_string(s + 1);
        text += "\tind" + id;
        pheno += "fam" + id + " ind" + id + " " +
                 std::to_string(static_cast<int>(splitmix64_hash(seed ^ (uint64_t{1} << 63) ^ s) & 1) + 1) + "\n";
    }
    text += '\n';
    static const char* const GT[4] = {"\t0/0", "\t0/1", "\t1/1", "\t./."};
    for (int c = 0; c < loci; ++c) {
        text += "1\t" + std::to_string(c + 1) + "\trs" + std::to_string(c + 1) + "\tG\tA\t.\t.\t.\tGT";
        for (int s = 0; s < samples; ++s) {
            const uint64_t r = splitmix64_hash(seed ^ (static_cast<uint64_t>(c) << 32) ^ static_cast<uint64_t>(s));
            text += GT[r % 100 == 0 ? 3 : (r >> 8) % 3];
        }
        text += '\n';
        if (bgzf_write(out, text.data(), text.size()) < 0) return 1;
        text.clear();
    }
    if (bgzf_close(out) != 0) return 1;
    FILE* file = std::fopen((prefix + ".pheno").c_str(), "w");
    if (!file || std::fwrite(pheno.data(), 1, pheno.size(), file) != pheno.size() || std::fclose(file) != 0)
        return 1;
    return 0;
}

int load_vcf(const std::string& path, const std::string& phenotypes, int threads, bool simple_calls) {
    VcfReadSettings settings;
    settings.threads = threads;
    settings.simple_call_path = simple_calls;
    return timed_load_report([&](GenotypeData& data) {
        VcfLeftOut left_out;
        return parse_vcf(path, phenotypes, settings, data, left_out);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && (argc == 5 || argc == 6))
        return write_vcf(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                         argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 1);
    if (mode == "load" && argc >= 4 && argc <= 6)
        return load_vcf(argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : 1,
                        argc < 6 || std::string(argv[5]) != "htslib-calls");
    std::fprintf(stderr, "usage: epifront-vcf-load-bench write PREFIX LOCI SAMPLES [SEED]\n"
                         "       epifront-vcf-load-bench load FILE PHENOTYPES [THREADS [htslib-calls]]\n");
    return 2;
}
