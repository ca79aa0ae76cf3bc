/*
 * Tests the pairs of a locus union for interaction on several threads and keeps those whose
 * p-value passes the threshold. The triangle of pairs is cut into fixed blocks; each task finds
 * its first pair from the block's number, walks on from there and skips pairs outside the space.
 * The threshold is set before the tasks start, since they compare against it. Hits go into one
 * list per task, and these are joined and sorted once the threads are done.
 */
#include "search/interaction_screen.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "base/parallel_for.h"
#include "stats/table_interaction_test.h"

namespace {

// Pairs of one task: enough that the hand-out and the progress cost nothing
// beside the tests, few enough that the threads end together.
constexpr int64_t TASK_PAIRS = 2048;

// The position in the triangle of the union's pairs (i, j), i < j, of pair
// k, row by row.
struct UnionPair {
    // Indices into the union, not locus numbers: the caller looks the loci up.
    size_t i, j;
};

// Row i holds u - 1 - i pairs, so whole rows are subtracted from k until it falls inside one. With
// u = 4 the rows hold 3, 2 and 1 pairs: k = 4 leaves 1 in row 1, which is the pair (1, 3). k must
// be below the number of pairs, or the loop runs past the last row.
UnionPair union_pair_at(size_t u, int64_t k) {
    size_t i = 0;
    int64_t row = static_cast<int64_t>(u) - 1;
    while (k >= row) {
        k -= row;
        ++i;
        --row;
    }
    return UnionPair{i, i + 1 + static_cast<size_t>(k)};
}

}  // namespace

InteractionPair interaction_pair_test(const GenotypeData& data, int first, int second,
                                      const InteractionScreenOptions& options) {
    if (options.adjusted) {
        const AdjustedFollowUp fits = adjusted_follow_up(*options.adjusted, first, second, options.firth);
        return InteractionPair{first, second, fits.statistic_interaction, fits.p_interaction};
    }
    const InteractionTest test =
        table_interaction_test(build_contingency_table(data, Combination{{first, second}}), options.firth);
    // An undefined test becomes NaN, which never passes the screen, yet the pair still counts
    // among those tested.
    const double nan = std::nan("");
    return InteractionPair{first, second, test.defined ? test.statistic : nan, test.defined ? test.p_value : nan};
}

InteractionScreen interaction_screen(const GenotypeData& data, const std::vector<int>& locus_union,
                                     const InteractionScreenOptions& options) {
    InteractionScreen screen;
    const size_t u = locus_union.size();
    // The guard keeps u - 1 from wrapping round for an empty union.
    const int64_t all = u < 2 ? 0 : static_cast<int64_t>(u) * static_cast<int64_t>(u - 1) / 2;
    screen.tested = options.space ? pairs_in_space(*options.space, locus_union) : all;
    // With no pair to test this divides by zero, but then no p-value is compared with the result.
    screen.threshold = options.alpha / static_cast<double>(screen.tested);
    if (options.on_tested) options.on_tested(0, screen.tested);
    // Rounded up, so a short last block gets its own task: 4950 pairs make 3 tasks, the last with
    // 854.
    const int64_t tasks = (all + TASK_PAIRS - 1) / TASK_PAIRS;
    std::vector<std::vector<InteractionPair>> found(static_cast<size_t>(tasks));
    std::atomic<int64_t> tested{0};
    std::mutex progress;
    parallel_for(options.threads, tasks, [&](int, int64_t task) {
        const int64_t begin = task * TASK_PAIRS, end = std::min(all, begin + TASK_PAIRS);
        UnionPair at = union_pair_at(u, begin);
        int64_t here = 0;
        for (int64_t k = begin; k < end; ++k) {
            const int first = locus_union[at.i], second = locus_union[at.j];
            // The step is taken before the space check, so a skipped pair still moves the walk on.
            if (++at.j == u) {
                ++at.i;
                at.j = at.i + 1;
            }
            if (options.space && !in_pair_space(*options.space, first, second)) continue;
            ++here;
            const InteractionPair pair = interaction_pair_test(data, first, second, options);
            if (passes_screen(pair.p_value, screen.threshold)) found[static_cast<size_t>(task)].push_back(pair);
        }
        // The atomic add returns the total with this task's pairs in it; the mutex then lets one
        // callback run at a time.
        const int64_t so_far = tested += here;
        if (options.on_tested) {
            std::lock_guard<std::mutex> guard(progress);
            options.on_tested(so_far, screen.tested);
        }
    });
    // The tasks in pair order, then a stable sort by p-value: ties keep it.
    for (const auto& part : found) screen.passed.insert(screen.passed.end(), part.begin(), part.end());
    std::stable_sort(screen.passed.begin(), screen.passed.end(),
                     [](const InteractionPair& a, const InteractionPair& b) { return a.p_value < b.p_value; });
    return screen;
}

std::vector<std::pair<int, int>> interaction_passed_in_pair_order(const InteractionScreen& screen) {
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(screen.passed.size());
    for (const InteractionPair& pair : screen.passed) pairs.emplace_back(pair.first, pair.second);
    // The passed pairs come in p-value order, so a binary search by loci needs this sort.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
