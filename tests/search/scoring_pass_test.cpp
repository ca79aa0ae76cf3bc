// The scoring pass over a range of combination indices, and the parallel-for
// that spreads it over threads.
#include "search/scoring_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/combinations.h"
#include "base/parallel_for.h"
#include "stats/aic_score.h"
#include "stats/contingency_table.h"
#include "support/random_genotypes.h"

namespace {

// Every pair of [begin, end) scored one at a time, with the pairs counted
// out by two nested loops rather than by the pass's own pair arithmetic.
NondominatedFront front_one_pair_at_a_time(const GenotypeData& data, const LogFactorialTable& log_factorials,
                                           ScoringRange range) {
    NondominatedFront front;
    int64_t index = 0;
    for (int first = 0; first < data.locus_count; ++first)
        for (int second = first + 1; second < data.locus_count; ++second, ++index) {
            // The index advances in the loop header, so pairs skipped here still use up their
            // number.
            if (index < range.begin || index >= range.end) continue;
            const Combination pair{{first, second}};
            offer_to_front(front, ScoredPair{index, k2_score(build_contingency_table(data, pair), log_factorials),
                                             aic_score(data, pair)});
        }
    return front;
}

// Compares two lists in the same order, exactly and without tolerance. The size check returns from
// this helper before any element is read out of bounds, but the calling test goes on.
void expect_same_members(const std::vector<ScoredPair>& got, const std::vector<ScoredPair>& expected,
                         const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].index, expected[i].index) << what;
        EXPECT_EQ(got[i].k2, expected[i].k2) << what;
        EXPECT_EQ(got[i].aic, expected[i].aic) << what;
    }
}

// Scores several ranges of the 780 pairs of 40 loci on 1, 3 and 8 threads and compares each front
// with the one built pair by pair.
TEST(ScoringPass, ARangeThatDoesNotStartAtZeroScoresExactlyItsOwnPairs) {
    // 70 samples leave padding in the last plane word.
    const GenotypeData data = random_genotype_data(40, 70, 11);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    const int64_t combinations = binomial_coefficient(data.locus_count, 2);
    // The first locus has 39 pairs, indices 0 to 38, so [39, 40) holds just (1, 2), the start of
    // the next row. [300, 517) begins and ends in the middle of a row, and [250, 250) is empty.
    const ScoringRange ranges[] = {{1, combinations}, {300, 517}, {39, 40}, {combinations - 1, combinations},
                                   {250, 250}};
    for (const ScoringRange& range : ranges) {
        const std::vector<ScoredPair> expected =
            sorted_members(front_one_pair_at_a_time(data, log_factorials, range));
        for (int threads : {1, 3, 8}) {
            const std::string what = "range [" + std::to_string(range.begin) + ", " + std::to_string(range.end) +
                                     "), " + std::to_string(threads) + " threads";
            // The callback appends to a plain vector without a lock, so this relies on score_pairs
            // not making two progress calls at the same time.
            std::vector<int64_t> reports;
            const NondominatedFront front =
                score_pairs(data, log_factorials, range,
                            ScanOptions{threads, [&](int64_t scored) { reports.push_back(scored); }});
            expect_same_members(sorted_members(front), expected, what);
            // Progress counts from the range's start, grows, and ends at its size.
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << what;
            if (range.end > range.begin) {
                ASSERT_FALSE(reports.empty()) << what;
                EXPECT_EQ(reports.back(), range.end - range.begin) << what;
                EXPECT_GT(reports.front(), 0) << what;
            } else {
                // An empty range makes no progress call at all, not even one with 0.
                EXPECT_TRUE(reports.empty()) << what;
            }
        }
    }
}

// Counts the runs of each index and checks the worker numbers against parallel_workers.
TEST(ParallelFor, EveryIndexRunsOnceOnAWorkerWithinTheCount) {
    for (int threads : {1, 2, 7}) {
        for (int64_t count : {0, 1, 5, 1000}) {
            // The number of workers is asked for separately, so it must agree with what
            // parallel_for uses: code that keeps one slot per worker would otherwise index past
            // its slots. It is at least 1 even for a count of 0, and at most 5 for 7 threads and 5
            // indices.
            const int workers = parallel_workers(threads, count);
            EXPECT_GE(workers, 1);
            EXPECT_LE(workers, std::max<int64_t>(1, std::min<int64_t>(threads, count)));
            // Atomics can't be copied or moved, so the vector gets its final size here; its
            // counters start at 0.
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            std::atomic<bool> worker_out_of_range{false};
            parallel_for(threads, count, [&](int worker, int64_t index) {
                // Several threads may set this flag, hence the atomic; it is read once
                // parallel_for has returned.
                if (worker < 0 || worker >= workers) worker_out_of_range = true;
                runs[static_cast<size_t>(index)].fetch_add(1);
            });
            EXPECT_FALSE(worker_out_of_range) << threads << " threads, " << count << " indices";
            for (int64_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << threads << " threads, index " << i;
        }
    }
}

// A failure on any thread comes back to the caller, whose type it keeps,
// after every thread has ended (a thread still running would end the process
// in std::terminate when its std::thread is destroyed).
TEST(ParallelFor, TheFirstFailureOfAnyThreadIsRethrownToTheCaller) {
    for (int threads : {1, 4}) {
        // A body still running when the exception reaches the caller would have raised `entered`
        // but not yet `left`, so equal counts show that none was.
        std::atomic<int> entered{0}, left{0};
        EXPECT_THROW(parallel_for(threads, 400,
                                  [&](int, int64_t index) {
                                      entered.fetch_add(1);
                                      const bool fail = index == 37;
                                      // Counted before the throw, so that the failing call at
                                      // index 37 leaves the two counts equal as well.
                                      left.fetch_add(1);
                                      if (fail) throw std::bad_alloc();
                                  }),
                     std::bad_alloc)
            << threads << " threads";
        EXPECT_EQ(entered.load(), left.load()) << threads << " threads";
        // Here each call throws, so several threads can fail together; the caller must still
        // receive a single exception of the thrown type.
        EXPECT_THROW(parallel_for(threads, 10, [](int, int64_t) { throw std::runtime_error("no"); }),
                     std::runtime_error);
    }
}

}  // namespace

namespace {

// A space scored in any split of its positions and on any number of
// threads has the front of exactly its pairs, one at a time, each under its
// combination index of the full triangle.
TEST(ScoringPass, ASpaceHasTheFrontOfExactlyItsPairs) {
    // 30 loci give 435 pairs, whose numbering the expected front uses even for a space that holds
    // only a few of them.
    const GenotypeData data = random_genotype_data(30, 90, 23);
    const LogFactorialTable log_factorials = make_log_factorial_table(data.sample_count + 1);
    std::vector<bool> in_a(30, false), in_b(30, false);
    // Loci 4 and 5 are in both sets, so under A by B their pair could arise twice but has to be
    // scored once.
    for (int locus : {1, 4, 5, 17, 29}) in_a[locus] = true;
    for (int locus : {4, 5, 6, 20}) in_b[locus] = true;
    PairSpaceRequest request;
    request.rule = PairRule::a_by_b;
    request.in_a = in_a;
    request.in_b = in_b;
    request.gap_bp = 300;
    // Positions wrap at 1000 and so are not sorted. Loci 4 and 5 lie at 548 and 685 on the same
    // chromosome, 137 apart, and fall under the gap of 300; loci 1 and 4, 411 apart, stay.
    for (int i = 0; i < 30; ++i) {
        request.chromosomes.push_back(i < 15 ? "1" : "2");
        request.positions.push_back((i * 137) % 1000);
    }
    for (const PairRule rule : {PairRule::a_by_b, PairRule::a_by_all, PairRule::within_a}) {
        request.rule = rule;
        const PairSpace space = make_pair_space(30, request);
        NondominatedFront one_at_a_time;
        int64_t index = 0;
        for (int first = 0; first < 30; ++first)
            for (int second = first + 1; second < 30; ++second, ++index) {
                if (!in_pair_space(space, first, second)) continue;
                const Combination pair{{first, second}};
                offer_to_front(one_at_a_time,
                               ScoredPair{index, k2_score(build_contingency_table(data, pair), log_factorials),
                                          aic_score(data, pair)});
            }
        const std::vector<ScoredPair> expected = sorted_members(one_at_a_time);
        // Guards against a space without pairs, for which the comparisons below would hold
        // trivially.
        ASSERT_FALSE(expected.empty());
        // With a space set, the ranges count positions of the space rather than combination
        // indices, and positions that the gap leaves out are included.
        const int64_t p = space.positions_count;
        // The whole, a cut at one third, and two halves with the later one first, since merging
        // must not depend on the order of the parts. With 17 positions the cuts fall at 5 and 8.
        const std::vector<std::vector<ScoringRange>> splits = {{{0, p}}, {{0, p / 3}, {p / 3, p}},
                                                               {{p / 2, p}, {0, p / 2}}};
        for (const std::vector<ScoringRange>& split : splits)
            for (int threads : {1, 4}) {
                NondominatedFront front;
                // One counter serves all parts of a split, so each pass has to add to it rather
                // than overwrite it for the total to match.
                ScanCounts counts;
                for (const ScoringRange& range : split) {
                    ScanOptions options;
                    options.threads = threads;
                    options.space = &space;
                    options.counts = &counts;
                    merge_fronts(front, score_pairs(data, log_factorials, std::vector<ScoringRange>{range}, options));
                }
                expect_same_members(sorted_members(front), expected,
                                    std::to_string(threads) + " threads, " + std::to_string(split.size()) + " parts");
                // Only pairs really scored count, so the total is pair_count() and not the number
                // of positions walked.
                EXPECT_EQ(counts.pairs_scored, space.pair_count());
            }
    }
}

}  // namespace
