#pragma once
// The search space: every pair of loci, in lexicographic order. A pair's
// position in that order is its combination index.

#include <cstdint>
#include <vector>

// Number of k-subsets of n items by running products, in 64 bits.
int64_t binomial_coefficient(int64_t n, int64_t k);

// Every k-subset of {0, ..., n - 1} in lexicographic order, rows of k entries
// one after the other. Used where a whole table is wanted (small n).
std::vector<int> enumerate_combinations(int n, int k);

struct LocusPair {
    int first;
    int second;
};

// Index of the first pair whose first locus is `first`, among n loci.
inline int64_t first_pair_index(int64_t n, int64_t first) { return first * (2 * n - first - 1) / 2; }

// Combination index of the pair (first, second), first < second < n.
inline int64_t pair_index(int64_t n, int64_t first, int64_t second) {
    return first_pair_index(n, first) + (second - first - 1);
}

// The pair at combination index `index` among n loci (0 <= index < C(n, 2)).
LocusPair pair_at(int n, int64_t index);

// Steps to the next pair in lexicographic order.
inline void advance_pair(LocusPair& pair, int n) {
    if (++pair.second == n) {
        ++pair.first;
        pair.second = pair.first + 1;
    }
}
