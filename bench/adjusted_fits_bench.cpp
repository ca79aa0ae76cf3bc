// Time of the follow-up statistics of many pairs with and without the fits
// adjusted for covariates (report/follow_up_table.h), on generated data:
// 10,000 pairs of 200 loci, 2,000 samples, 10 covariates (goal: the
// adjusted run under 10 s on every core). Prints the seconds of each.
//   epifront-adjusted-fits-bench [threads [pairs [samples [covariates]]]]   (threads 0: every core)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "report/follow_up_table.h"

// Draws one synthetic study from a fixed seed, then runs follow_ups_of_pairs twice over the same
// pair list, first with a null context and then with one built from the covariates. Genotypes,
// covariates and class labels take their draws from one generator in that order, so another sample
// or covariate count shifts the later draws too. The exit status compares only the lengths of the
// two results, not their values or the times.
int main(int argc, char** argv) {
    int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    const int pairs_wanted = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 2000;
    const int columns = argc > 4 ? std::atoi(argv[4]) : 10;
    const int loci = 200;

    std::mt19937_64 random(20270103);
    GenotypeData data;
    allocate_genotype_data(data, loci, samples);
    data.locus_names.assign(loci + 1, "x");
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int l = 0; l < loci; ++l) {
        const double p = 0.05 + 0.45 * uniform(random);
        for (int s = 0; s < samples; ++s) {
            if (uniform(random) < 0.01) continue;  // a missing call
            set_genotype_code(data, l, s, (uniform(random) < p) + (uniform(random) < p));
        }
    }
    SampleCovariates covariates;
    covariates.columns = columns;
    for (int k = 0; k < columns; ++k) covariates.design_names.push_back("c" + std::to_string(k));
    covariates.values.resize(static_cast<size_t>(samples) * columns);
    // No sample lacks a covariate, so the flags and the count below have to agree.
    covariates.complete.assign(samples, 1);
    covariates.complete_count = samples;
    for (int s = 0; s < samples; ++s) {
        double eta = 0.0;
        for (int k = 0; k < columns; ++k) {
            const double v = normal(random);
            // Row-major by sample: with 10 columns, covariate 4 of sample 3 is at index 34.
            covariates.values[static_cast<size_t>(s) * columns + k] = v;
            eta += 0.2 * v;
        }
        // Logistic model without an intercept: eta 0 gives a case with probability 1/2, and the
        // covariates really do shift the class.
        set_class_label(data, s, uniform(random) < 1.0 / (1.0 + std::exp(-eta)) ? 1 : 0);
    }

    std::vector<std::pair<int, int>> pairs;
    // Both loops test the limit, so the list stops at exactly pairs_wanted, or at the 19,900 pairs
    // that 200 loci have. The default 10,000 ends within the row a = 58.
    for (int a = 0; a < loci && static_cast<int>(pairs.size()) < pairs_wanted; ++a)
        for (int b = a + 1; b < loci && static_cast<int>(pairs.size()) < pairs_wanted; ++b) pairs.emplace_back(a, b);

    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    const std::vector<PairFollowUp> plain = follow_ups_of_pairs(data, pairs, AicMissing::keep, FirthUse::fallback, nullptr, threads);
    const double plain_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    // Built after the clock restarts, so the adjusted time includes preparing the context.
    const AdjustedFitContext context = make_adjusted_fit_context(data, covariates);
    const std::vector<PairFollowUp> adjusted =
        follow_ups_of_pairs(data, pairs, AicMissing::keep, FirthUse::fallback, &context, threads);
    const double adjusted_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int firth = 0, converged = 0;
    for (const PairFollowUp& f : adjusted) {
        // Each comparison adds 0 or 1. The dereference relies on a run with a context filling
        // adjusted for every pair.
        firth += f.adjusted->fit == AdjustedFit::firth;
        converged += f.adjusted->fit == AdjustedFit::converged;
    }
    std::printf("%zu pairs, %d samples, %d covariates, %d threads\n", pairs.size(), samples, columns, threads);
    std::printf("follow-ups without covariates: %.2f s\n", plain_seconds);
    std::printf("follow-ups with the adjusted fits: %.2f s (goal: under 10 s on every core); %d converged, %d firth\n",
                adjusted_seconds, converged, firth);
    return plain.size() == adjusted.size() ? 0 : 1;
}
