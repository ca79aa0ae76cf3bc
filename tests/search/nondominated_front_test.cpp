/*
 * Checks the front of nondominated pairs, built by offering scores one at a time or by merging
 * partial fronts, against a plain scan that compares every score with every other. Hand-written
 * cases settle the rules for ties, NaN, infinities and signed zeros, and random scores then
 * compare the ways of building the front. Results are compared as lists of indices in ascending
 * order, so sorted_members must return them in that order.
 */
#include "search/nondominated_front.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The selection as a plain scan: i is kept unless some j dominates it.
std::vector<int64_t> quadratic_selection(const std::vector<ScoredPair>& scores) {
    std::vector<int64_t> kept;
    for (size_t i = 0; i < scores.size(); ++i) {
        bool dominated = false;
        // Here j also runs over i itself, so dominates must be false for a score against itself.
        // Of equal scores, the one with the lower index dominates.
        for (size_t j = 0; j < scores.size() && !dominated; ++j) dominated = dominates(scores[j], scores[i]);
        if (!dominated) kept.push_back(scores[i].index);
    }
    return kept;
}

std::vector<int64_t> streamed_selection(const std::vector<ScoredPair>& scores) {
    NondominatedFront front;
    for (const ScoredPair& s : scores) offer_to_front(front, s);
    std::vector<int64_t> kept;
    for (const ScoredPair& s : sorted_members(front)) kept.push_back(s.index);
    return kept;
}

// The index is the position in the list, and it decides between equal scores.
std::vector<ScoredPair> indexed(const std::vector<std::pair<double, double>>& values) {
    std::vector<ScoredPair> scores;
    for (size_t i = 0; i < values.size(); ++i)
        scores.push_back(ScoredPair{static_cast<int64_t>(i), values[i].first, values[i].second});
    return scores;
}

TEST(NondominatedFront, SelectsWhatNoOtherPairDominates) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> scores;
        std::vector<int64_t> kept;
    };
    // Lower is better in both values. A NaN compares false with everything, so {1, nan} neither
    // drops another score nor is dropped, while {4, 4} still falls to {3, 3}. Among the
    // infinities, {2, 2} stays because it beats {INFINITY, 1} on K2 and {1, INFINITY} on AIC.
    const Case cases[] = {
        {"empty", {}, {}},
        {"single", {{5, 5}}, {0}},
        {"equal K2, worse AIC dropped", {{1, 2}, {1, 3}}, {0}},
        {"swapped", {{1, 3}, {1, 2}}, {1}},
        {"trade-off keeps both", {{1, 3}, {2, 2}}, {0, 1}},
        {"ties keep the lowest index",
         {{9, 9}, {9, 9}, {1, 1}, {9, 9}, {9, 9}, {1, 1}, {9, 9}, {9, 9}, {9, 9}, {1, 1}},
         {2}},
        {"NaN kept and drops nothing", {{3, 3}, {1, nan}, {4, 4}, {nan, nan}}, {0, 1, 3}},
        {"monotone curve", {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}}, {0, 1, 2, 3, 4}},
        {"infinities compare", {{INFINITY, 1}, {1, INFINITY}, {INFINITY, INFINITY}, {2, 2}}, {0, 1, 3}},
        {"signed zeros are equal", {{0.0, 1}, {-0.0, 1}}, {0}},
    };
    for (const Case& c : cases) {
        const std::vector<ScoredPair> scores = indexed(c.scores);
        // The plain scan is checked by hand-written answers too, since the random test relies on
        // it as the reference.
        EXPECT_EQ(quadratic_selection(scores), c.kept) << c.what;
        EXPECT_EQ(streamed_selection(scores), c.kept) << c.what;
    }
}

// Scores drawn from a few values, so that ties and partial ties are common.
TEST(NondominatedFront, StreamingAndMergingMatchTheScanOnRandomScores) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + static_cast<int>(rng() % 60);
        // With 2 to 9 levels for up to 60 scores, many values coincide.
        const int levels = 2 + static_cast<int>(rng() % 8);
        std::vector<ScoredPair> scores;
        for (int i = 0; i < count; ++i) {
            double k2 = static_cast<double>(rng() % levels), aic = static_cast<double>(rng() % levels);
            if (rng() % 40 == 0) k2 = std::nan("");
            if (rng() % 40 == 0) aic = std::nan("");
            if (rng() % 60 == 0) aic = INFINITY;
            scores.push_back(ScoredPair{i, k2, aic});
        }
        const std::vector<int64_t> expected = quadratic_selection(scores);
        ASSERT_EQ(streamed_selection(scores), expected) << round;

        // Split into contiguous ranges scored apart, then merged.
        const size_t cut1 = rng() % (scores.size() + 1), cut2 = cut1 + rng() % (scores.size() - cut1 + 1);
        // The cuts may coincide or fall on either end, so some parts can be empty.
        NondominatedFront parts[3];
        for (size_t i = 0; i < scores.size(); ++i) offer_to_front(parts[i < cut1 ? 0 : i < cut2 ? 1 : 2], scores[i]);
        NondominatedFront merged;
        // The parts are merged out of index order, so a tie's lowest index can arrive after a
        // higher one and must still replace it.
        merge_fronts(merged, parts[2]);
        merge_fronts(merged, parts[0]);
        merge_fronts(merged, parts[1]);
        std::vector<int64_t> kept;
        for (const ScoredPair& s : sorted_members(merged)) kept.push_back(s.index);
        ASSERT_EQ(kept, expected) << round;
    }
}

}  // namespace
