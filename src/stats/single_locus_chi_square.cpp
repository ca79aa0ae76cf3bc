/*
 * Tallies one locus by class and genotype code from the bit planes, then derives the allele
 * frequency and the chi-square test from that tally alone. locus_calls makes the single pass over
 * the samples; the other functions read only its six counts, so they can be called in any order.
 */
#include "stats/single_locus_chi_square.h"

#include <gsl/gsl_cdf.h>

#include <algorithm>
#include <cmath>

#include "base/genotype_planes.h"

int64_t LocusCalls::called() const {
    int64_t total = 0;
    for (const auto& row : counts)
        for (int64_t count : row) total += count;
    return total;
}

LocusCalls locus_calls(const GenotypeData& data, int locus) {
    const uint64_t* p0 = locus_plane(data, locus, 0);
    const uint64_t* p1 = locus_plane(data, locus, 1);
    const uint64_t* cases = data.class_plane.data();
    LocusCalls calls;
    for (int w = 0; w < data.words_per_locus; ++w) {
        uint64_t by_code[3];
        code_masks(p0[w], p1[w], by_code);
        for (int code = 0; code < 3; ++code) {
            const int64_t in_cases = __builtin_popcountll(by_code[code] & cases[w]);
            calls.counts[1][code] += in_cases;
            calls.counts[0][code] += __builtin_popcountll(by_code[code]) - in_cases;
        }
    }
    return calls;
}

double minor_allele_frequency(const LocusCalls& calls) {
    const int64_t called = calls.called();
    if (called == 0) return std::nan("");
    // Code 1 carries one copy of the counted allele and code 2 carries two. Codes 0, 1, 2 seen 10,
    // 30 and 60 times give 150 of 200 alleles; the other allele has 50, so the frequency is 0.25.
    const int64_t alleles = calls.counts[0][1] + calls.counts[1][1] + 2 * (calls.counts[0][2] + calls.counts[1][2]);
    const int64_t minor = std::min(alleles, 2 * called - alleles);
    return static_cast<double>(minor) / static_cast<double>(2 * called);
}

double single_locus_chi_square(const LocusCalls& calls) {
    const double called = static_cast<double>(calls.called());
    if (called == 0) return 0.0;
    double class_total[2] = {0, 0};
    for (int y = 0; y < 2; ++y)
        for (int code = 0; code < 3; ++code) class_total[y] += static_cast<double>(calls.counts[y][code]);
    double statistic = 0.0;
    for (int code = 0; code < 3; ++code) {
        const double genotype_total = static_cast<double>(calls.counts[0][code] + calls.counts[1][code]);
        for (int y = 0; y < 2; ++y) {
            const double expected = class_total[y] * genotype_total / called;
            // Without this skip, an absent genotype or class would give 0 / 0 and turn the whole
            // statistic into NaN. Otherwise, a class of 40 and a genotype of 25 among 100 expect
            // 10, and observing 16 adds 36 / 10 = 3.6.
            if (expected == 0) continue;
            const double d = static_cast<double>(calls.counts[y][code]) - expected;
            statistic += d * d / expected;
        }
    }
    return statistic;
}

// A locus without called samples has statistic 0 and therefore p-value 1, not NaN.
double single_locus_p_value(const LocusCalls& calls) {
    // The upper tail directly: 1 - P loses every digit of a small p-value.
    return gsl_cdf_chisq_Q(single_locus_chi_square(calls), 2.0);
}
