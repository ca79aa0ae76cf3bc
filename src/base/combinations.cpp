/*
 * Lists k-subsets as a table and turns a combination index into its pair without one, by inverting
 * first_pair_index.
 */
#include "base/combinations.h"

#include <cmath>

int64_t binomial_coefficient(int64_t n, int64_t k) {
    int64_t b = 1, c = 1;
    for (int64_t i = 1; i <= k; ++i) {
        c = c * i;
        b = b * (n - i + 1);
    }
    return b / c;
}

std::vector<int> enumerate_combinations(int n, int k) {
    std::vector<int> rows;
    if (k > n) return rows;
    if (k == n) {
        for (int i = 0; i < n; ++i) rows.push_back(i);
        return rows;
    }
    rows.reserve(static_cast<size_t>(binomial_coefficient(n, k) * k));
    std::vector<int> a(k);
    for (int i = 0; i < k; ++i) a[i] = i;
    int m = n - 1, p = k - 1;
    while (true) {
        // An entry equal to m has reached its highest value, so the search moves left, where the
        // limit is one lower. For n = 4, k = 2, after 0 3 it stops at the 0, and the next row is 1
        // 2.
        while (a[p] == m) {
            --m;
            --p;
            if (p == -1) return rows;
        }
        if (p < k - 1) {
            ++a[p];
            for (int t = p + 1; t < k; ++t) a[t] = a[t - 1] + 1;
            m = n - 1;
            p = k - 1;
        }
        while (a[k - 1] < n) {
            rows.insert(rows.end(), a.begin(), a.end());
            ++a[k - 1];
        }
        // Back from n to n - 1, the highest value, which the test above looks for.
        --a[k - 1];
    }
}

LocusPair pair_at(int n, int64_t index) {
    // Estimate the first locus from the inverse of first_pair_index, then
    // correct the rounding of the square root by stepping.
    const double nn = static_cast<double>(n);
    int64_t first = static_cast<int64_t>(
        std::floor(((2 * nn - 1) - std::sqrt((2 * nn - 1) * (2 * nn - 1) - 8.0 * static_cast<double>(index))) / 2));
    if (first < 0) first = 0;
    if (first > n - 2) first = n - 2;
    while (first > 0 && first_pair_index(n, first) > index) --first;
    while (first + 1 <= n - 2 && first_pair_index(n, first + 1) <= index) ++first;
    // For n = 5 and index 5 the estimate is 1.30, so first = 1; its pairs start at index 4, which
    // gives second = 1 + 1 + (5 - 4) = 3.
    const int64_t second = first + 1 + (index - first_pair_index(n, first));
    return LocusPair{static_cast<int>(first), static_cast<int>(second)};
}
