/*
 * Chooses a bounded number of pairs and returns their indices in ascending order, whatever order
 * they were chosen in. For a front, pairs are offered group by group to a step that ignores
 * repeats and stops at the limit, so the order of the groups is their priority. For screened pairs
 * only the p-value counts.
 */
#include "report/shown_pairs.h"

#include <algorithm>
#include <cmath>

namespace {

// A NaN p-value ranks after every number.
bool smaller_p(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

std::vector<size_t> by_p_value(const std::vector<size_t>& indices, const std::vector<ReportPair>& front) {
    std::vector<size_t> order = indices;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return smaller_p(front[a].p_value, front[b].p_value); });
    return order;
}

}  // namespace

std::vector<size_t> select_shown_front(const std::vector<ReportPair>& front, size_t limit) {
    const size_t n = front.size();
    std::vector<size_t> chosen;
    if (n <= limit) {
        for (size_t k = 0; k < n; ++k) chosen.push_back(k);
        return chosen;
    }
    std::vector<bool> taken(n, false);
    auto take = [&](size_t k) {
        // Groups may overlap, as the best pair by K2 may also pass the screen; a repeat uses up no
        // place.
        if (chosen.size() < limit && !taken[k]) taken[k] = true, chosen.push_back(k);
    };

    std::vector<size_t> finite, passing, rest;
    // n means that no pair with a finite score has been found yet. The strict comparison below
    // keeps the first of equal scores.
    size_t best_k2 = n, best_aic = n;
    for (size_t k = 0; k < n; ++k) {
        const ReportPair& p = front[k];
        if (std::isfinite(p.k2) && (best_k2 == n || p.k2 < front[best_k2].k2)) best_k2 = k;
        if (std::isfinite(p.aic) && (best_aic == n || p.aic < front[best_aic].aic)) best_aic = k;
        if (p.significant) passing.push_back(k);
        if (std::isfinite(p.k2) && std::isfinite(p.aic)) finite.push_back(k);
        else rest.push_back(k);
    }
    if (best_k2 < n) take(best_k2);
    if (best_aic < n) take(best_aic);
    for (const size_t k : by_p_value(passing, front)) take(k);

    std::stable_sort(finite.begin(), finite.end(), [&](size_t a, size_t b) { return front[a].k2 < front[b].k2; });
    // Fixed before the spread begins, as `take` changes the size of `chosen`.
    const size_t budget = limit - chosen.size();
    // A single place is handled apart, since the formula below divides by budget - 1.
    if (budget == 1 && !finite.empty()) take(finite.front());
    // Both ends of the staircase are included: 9 pairs and 5 places give positions 0, 2, 4, 6 and
    // 8. With fewer pairs than places positions repeat, and `take` skips them.
    if (budget > 1)
        for (size_t k = 0; k < budget && !finite.empty(); ++k)
            take(finite[k * (finite.size() - 1) / (budget - 1)]);
    // Places that the spread left open go to pairs lacking a finite score before the remaining
    // finite ones.
    for (const size_t k : by_p_value(rest, front)) take(k);
    // The even spread may have met pairs taken before; fill up along the
    // staircase.
    for (const size_t k : finite) take(k);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<size_t> select_shown_significant(const std::vector<double>& p_values, size_t limit) {
    std::vector<size_t> order(p_values.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    if (order.size() <= limit) return order;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return smaller_p(p_values[a], p_values[b]); });
    order.resize(limit);
    std::sort(order.begin(), order.end());
    return order;
}

// The p-values are copied in the order of screen.passed, so a position in one is an index into the
// other.
std::vector<size_t> shown_passed_pairs(const ScreenRecord& screen) {
    std::vector<double> p_values;
    for (const PassedPair& passed : screen.passed) p_values.push_back(passed.pair.p_value);
    return select_shown_significant(p_values, MAX_SHOWN_PAIRS);
}
