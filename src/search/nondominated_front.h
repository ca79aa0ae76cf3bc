#pragma once
// The nondominated set of scored pairs, kept as pairs are scored.
//
// Pair j dominates pair i when it is no worse on both scores and better on
// one, or when both scores are exactly equal and j has the lower index. The
// relation is transitive, so the front of the pairs scored so far is all that
// must be kept: a pair that drops out is dominated by one that stays or by
// one that dominates it in turn. Comparisons with a NaN score are false, so a
// pair with a NaN score is never dominated and dominates nothing.

#include <cstdint>
#include <vector>

struct ScoredPair {
    int64_t index;  // combination index
    double k2;
    double aic;
};

inline bool dominates(const ScoredPair& j, const ScoredPair& i) {
    if (j.k2 < i.k2 && j.aic < i.aic) return true;
    if (j.k2 == i.k2 && j.aic < i.aic) return true;
    if (j.k2 < i.k2 && j.aic == i.aic) return true;
    return j.k2 == i.k2 && j.aic == i.aic && j.index < i.index;
}

inline bool has_nan_score(const ScoredPair& pair) { return pair.k2 != pair.k2 || pair.aic != pair.aic; }

struct NondominatedFront {
    std::vector<ScoredPair> members;       // comparable pairs, in no particular order
    std::vector<ScoredPair> nan_members;   // pairs with a NaN score: always kept, never compared
};

// Adds a scored pair unless a member dominates it, and drops the members that
// it dominates.
void offer_to_front(NondominatedFront& front, const ScoredPair& candidate);

// Offers every member of `other` to `front`.
void merge_fronts(NondominatedFront& front, const NondominatedFront& other);

// The members in ascending combination index.
std::vector<ScoredPair> sorted_members(const NondominatedFront& front);
