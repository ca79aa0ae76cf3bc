// Time of the interaction screen without covariates (search/
// interaction_screen.h) on generated data: the pairs of 1,000 front loci
// (499,500 pairs) at 2,000 samples, missing calls and rare genotypes among
// them (goal: under 5 s on every core). Prints the seconds, and those of one
// thread.
//   epifront-interaction-screen-bench [threads [loci [samples]]]   (threads 0: every core)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "search/interaction_screen.h"

int main(int argc, char** argv) {
    int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    const int loci = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 2000;

    std::mt19937_64 random(20270103);
    GenotypeData data;
    allocate_genotype_data(data, loci, samples);
    data.locus_names.assign(loci + 1, "x");
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int l = 0; l < loci; ++l) {
        // Every tenth locus rare, so that some pairs separate and take
        // Firth's fits.
        const double p = l % 10 == 0 ? 0.005 : 0.05 + 0.45 * uniform(random);
        for (int s = 0; s < samples; ++s) {
            if (uniform(random) < 0.01) continue;  // a missing call
            set_genotype_code(data, l, s, (uniform(random) < p) + (uniform(random) < p));
        }
    }
    for (int s = 0; s < samples; ++s) set_class_label(data, s, uniform(random) < 0.5 ? 1 : 0);
    std::vector<int> front_loci;
    for (int l = 0; l < loci; ++l) front_loci.push_back(l);

    using Clock = std::chrono::steady_clock;
    InteractionScreenOptions options;
    options.alpha = 0.05;
    for (const int used : {threads, 1}) {
        options.threads = used;
        const auto start = Clock::now();
        const InteractionScreen screen = interaction_screen(data, front_loci, options);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%lld pairs of %d loci, %d samples, %d threads: %.2f s, %zu passed%s\n",
                    static_cast<long long>(screen.tested), loci, samples, used, seconds, screen.passed.size(),
                    used == threads ? " (goal: under 5 s on every core)" : "");
    }
    return 0;
}
