/*
 * Keeps the pairs that no other offered pair dominates, one candidate at a time. A pair offered
 * twice stays twice, as equal indices break no tie, so merged fronts should cover disjoint pairs.
 */
#include "search/nondominated_front.h"

#include <algorithm>

void offer_to_front(NondominatedFront& front, const ScoredPair& candidate) {
    if (has_nan_score(candidate)) {
        front.nan_members.push_back(candidate);
        return;
    }
    std::vector<ScoredPair>& members = front.members;
    // Returning before any erase loses nothing: domination is transitive, so a dominated candidate
    // cannot dominate another member. With members (K2 1, AIC 5) and (3, 2), candidate (2, 6) is
    // turned away, while (1, 2) replaces both.
    for (const ScoredPair& member : members)
        if (dominates(member, candidate)) return;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const ScoredPair& member) { return dominates(candidate, member); }),
                  members.end());
    members.push_back(candidate);
}

void merge_fronts(NondominatedFront& front, const NondominatedFront& other) {
    for (const ScoredPair& member : other.members) offer_to_front(front, member);
    front.nan_members.insert(front.nan_members.end(), other.nan_members.begin(), other.nan_members.end());
}

std::vector<ScoredPair> sorted_members(const NondominatedFront& front) {
    std::vector<ScoredPair> members = front.members;
    members.insert(members.end(), front.nan_members.begin(), front.nan_members.end());
    std::sort(members.begin(), members.end(),
              [](const ScoredPair& a, const ScoredPair& b) { return a.index < b.index; });
    return members;
}
