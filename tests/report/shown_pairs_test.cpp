/*
 * Tests how a long list of pairs is cut down to the number a report shows. Both selectors return
 * indices into their input in ascending order, and the input itself stays as it is. Random fronts
 * mix a staircase of finite scores with pairs whose AIC is NaN, and the expected properties are
 * worked out again by plain scans over the whole front. The generators have fixed seeds, so a
 * failing case can be repeated.
 */
#include "report/shown_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/splitmix64.h"

namespace {

bool contains(const std::vector<size_t>& v, size_t k) { return std::find(v.begin(), v.end(), k) != v.end(); }

// A staircase of `finite` pairs (K2 up, AIC down) shuffled into scan order,
// and `nan_pairs` with a NaN AIC and random screen p-values.
std::vector<ReportPair> front_of(size_t finite, size_t nan_pairs, uint64_t seed) {
    // Finite pairs get p-values from 0.5 to 0.899 and NaN pairs from 0 up to just below 1, so
    // p-values alone would favour many NaN pairs over the staircase.
    SplitMix64 random{seed};
    std::vector<ReportPair> front;
    for (size_t k = 0; k < finite; ++k)
        front.push_back({"a", "b", 100.0 + static_cast<double>(k), 900.0 - static_cast<double>(k), false,
                         0.5 + 0.001 * static_cast<double>(random.below(400))});
    for (size_t k = 0; k < nan_pairs; ++k)
        front.push_back({"c", "d", 50.0 + static_cast<double>(random.below(1000)), NAN, false,
                         static_cast<double>(random.below(1000000)) * 1e-6});
    // A Fisher-Yates shuffle from the back: position k - 1 is swapped with one of the first k.
    // Without it the index would reveal the place on the staircase.
    for (size_t k = front.size(); k > 1; --k) std::swap(front[k - 1], front[random.below(static_cast<int>(k))]);
    return front;
}

TEST(ShownPairs, AFrontWithinTheBoundIsShownWhole) {
    // 30 + 20 pairs are exactly the limit of 50, which still counts as within the bound.
    const std::vector<ReportPair> front = front_of(30, 20, 1);
    const std::vector<size_t> shown = select_shown_front(front, 50);
    ASSERT_EQ(shown.size(), 50u);
    for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], k);
    EXPECT_TRUE(select_shown_front({}, 50).empty());
}

TEST(ShownPairs, ALargeFrontKeepsTheBestThePassingTheStaircaseEndsAndTheSmallestPValues) {
    struct Case {
        size_t finite, nan_pairs, passing, limit;
    };
    const Case cases[] = {{2000, 0, 0, 100}, {40, 5000, 0, 100}, {300, 3000, 20, 100}, {5, 400000, 3, 500},
                          {0, 1000, 0, 10}};
    for (const Case& c : cases) {
        std::vector<ReportPair> front = front_of(c.finite, c.nan_pairs, c.finite + c.nan_pairs);
        std::vector<size_t> passing;
        for (size_t k = 0; k < c.passing; ++k) {
            // 7919 is prime and divides none of the front sizes, so these steps hit different
            // pairs. For 3300 pairs they start 0, 1319, 2638.
            const size_t at = (k * 7919) % front.size();
            front[at].significant = true;
            passing.push_back(at);
        }
        const std::vector<size_t> shown = select_shown_front(front, c.limit);
        // The limit is met exactly, although one pair can qualify for several reasons; the check
        // for equal neighbours below makes sure it is listed once.
        ASSERT_EQ(shown.size(), c.limit) << c.finite << " " << c.nan_pairs;
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());

        // The value front.size() means that no finite AIC has been found, as in the case made of
        // NaN pairs alone. K2 values of NaN pairs repeat often, and the strict comparison settles
        // a tie on the lowest index, which the selector has to match.
        size_t best_k2 = 0, best_aic = front.size();
        for (size_t k = 0; k < front.size(); ++k) {
            if (front[k].k2 < front[best_k2].k2) best_k2 = k;
            if (std::isfinite(front[k].aic) && (best_aic == front.size() || front[k].aic < front[best_aic].aic))
                best_aic = k;
        }
        EXPECT_TRUE(contains(shown, best_k2));
        if (best_aic < front.size()) {
            EXPECT_TRUE(contains(shown, best_aic));
        }
        for (const size_t k : passing) EXPECT_TRUE(contains(shown, k));
        // The finite pairs are spread over the whole staircase: its largest
        // K2 (the smallest AIC) and a pair near its middle are there.
        if (c.finite > 0) {
            double largest = -INFINITY, middle_gap = INFINITY;
            for (const size_t k : shown)
                if (std::isfinite(front[k].aic)) {
                    largest = std::max(largest, front[k].k2);
                    middle_gap = std::min(middle_gap, std::fabs(front[k].k2 - (100.0 + 0.5 * c.finite)));
                }
            EXPECT_EQ(largest, 100.0 + static_cast<double>(c.finite - 1));
            if (c.finite >= c.limit) {
                // For 2000 pairs and a limit of 100 the bound is 2 * 2000 / 100 + 1 = 41. Evenly
                // spread picks would be about 20 apart, so the bound leaves room for places taken
                // by other pairs.
                EXPECT_LT(middle_gap, 2.0 * c.finite / c.limit + 1);
            }
        }
        // Every NaN pair left out has a p-value no smaller than any NaN pair
        // shown that was not chosen for its K2.
        double largest_shown_p = -INFINITY, smallest_left_p = INFINITY;
        for (size_t k = 0; k < front.size(); ++k) {
            if (std::isfinite(front[k].aic) || k == best_k2 || front[k].significant) continue;
            if (contains(shown, k)) largest_shown_p = std::max(largest_shown_p, front[k].p_value);
            else smallest_left_p = std::min(smallest_left_p, front[k].p_value);
        }
        // When the finite pairs alone could fill the limit, no order among the NaN pairs is
        // demanded. Equal p-values may fall on both sides of the cut, hence "at most" and not
        // "less".
        if (c.finite < c.limit) {
            EXPECT_LE(largest_shown_p, smallest_left_p);
        }
    }
}

TEST(ShownPairs, TheSignificantPairsWithTheSmallestPValues) {
    SplitMix64 random{3};
    std::vector<double> p_values;
    // 5000 draws from 100000 steps make ties likely, so the cut is compared with "at most" here
    // too.
    for (int k = 0; k < 5000; ++k) p_values.push_back(static_cast<double>(random.below(100000)) * 1e-9);
    // A NaN compares false with everything and could upset a sort by p-value. With 4999 real
    // values for 300 places, this index has to stay out.
    p_values[17] = NAN;
    const std::vector<size_t> shown = select_shown_significant(p_values, 300);
    ASSERT_EQ(shown.size(), 300u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_FALSE(contains(shown, 17));
    double largest_shown = -INFINITY, smallest_left = INFINITY;
    for (size_t k = 0; k < p_values.size(); ++k) {
        if (k == 17) continue;
        if (contains(shown, k)) largest_shown = std::max(largest_shown, p_values[k]);
        else smallest_left = std::min(smallest_left, p_values[k]);
    }
    EXPECT_LE(largest_shown, smallest_left);
    // Fewer values than the limit: each index comes back, without ranking.
    EXPECT_EQ(select_shown_significant({0.1, 0.2}, 300), (std::vector<size_t>{0, 1}));
}

}  // namespace
