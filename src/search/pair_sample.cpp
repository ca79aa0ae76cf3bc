/*
 * Picks evenly spaced combination indices and scores the listed pairs in parallel batches. Each
 * batch decodes its indices into loci, gets all its AICs from one call, then computes K2 pair by
 * pair. Results land at the position of their index in the list, whatever order the batches finish
 * in.
 */
#include "search/pair_sample.h"

#include <algorithm>

#include "base/combinations.h"
#include "base/parallel_for.h"
#include "search/pair_partition.h"
#include "stats/aic_score.h"
#include "stats/contingency_table.h"

namespace {

// Pairs handed to the batched AIC at once.
constexpr size_t BATCH = 256;

}  // namespace

std::vector<int64_t> spread_pair_indices(int64_t combinations, int64_t limit) {
    std::vector<int64_t> indices;
    if (combinations <= 0 || limit <= 0) return indices;
    // The count is later passed as an int, so a limit below the number of combinations must fit in
    // one.
    const int64_t count = std::min(combinations, limit);
    indices.reserve(static_cast<size_t>(count));
    if (count == combinations) {
        for (int64_t i = 0; i < combinations; ++i) indices.push_back(i);
        return indices;
    }
    // The start of each of `count` equal parts of the scan.
    for (int64_t k = 0; k < count; ++k)
        indices.push_back(partition_boundary(combinations, static_cast<int>(count), static_cast<int>(k)));
    // For 10 combinations and a limit of 4 these are 0, 2, 5 and 7.
    return indices;
}

std::vector<ScoredPair> score_listed_pairs(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                           const std::vector<int64_t>& indices, int threads, AicMissing missing) {
    std::vector<ScoredPair> scored(indices.size());
    // Rounded up so that a partial batch counts: 600 indices make 3 batches, the last of 88. An
    // empty list makes none.
    const int64_t batches = static_cast<int64_t>((indices.size() + BATCH - 1) / BATCH);
    struct Buffers {
        std::vector<Combination> pairs;
        std::vector<double> aic;
    };
    // One set of buffers per worker, reused from batch to batch, so the threads share no scratch
    // memory.
    std::vector<Buffers> buffers(static_cast<size_t>(parallel_workers(threads, batches)));
    parallel_for(threads, batches, [&](int worker, int64_t batch) {
        const size_t begin = static_cast<size_t>(batch) * BATCH;
        const size_t count = std::min(BATCH, indices.size() - begin);
        Buffers& b = buffers[static_cast<size_t>(worker)];
        b.pairs.resize(count);
        b.aic.resize(count);
        for (size_t k = 0; k < count; ++k) {
            const LocusPair pair = pair_at(data.locus_count, indices[begin + k]);
            b.pairs[k] = Combination{{pair.first, pair.second}};
        }
        aic_scores(data, b.pairs.data(), static_cast<int>(count), b.aic.data(), missing);
        for (size_t k = 0; k < count; ++k) {
            const double k2 = k2_score(build_contingency_table(data, b.pairs[k]), log_factorials);
            // Batches write disjoint slots of a vector sized beforehand, so no lock is needed.
            scored[begin + k] = ScoredPair{indices[begin + k], k2, b.aic[k]};
        }
    });
    return scored;
}
