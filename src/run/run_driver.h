#pragma once

#include <cstdint>
#include <functional>

#include "data/genotype_data.h"
#include "search/nondominated_front.h"
#include "search/scoring_pass.h"
#include "stats/k2_score.h"

// A scan of every pair spread over several processes (run/mpi/), which a run
// uses in place of its own scoring pass when one is given.
struct DistributedScan {
    // Called once the data set is loaded; false ends the run with exit
    // status 1 after the call has printed the one line that says why.
    std::function<bool(const GenotypeData& data)> ready;
    // The front of all `combinations` pairs. Calls `on_progress` on the
    // calling thread, in increasing order, with the number of pairs scored
    // from index 0 without a gap.
    std::function<NondominatedFront(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                    int64_t combinations, int threads, const ScoredPrefixCallback& on_progress)>
        scan;
};

// One whole run in the working directory: settings, loading, the search, the
// results file. Returns the process exit status.
int run_epifront(const DistributedScan* distributed = nullptr);
