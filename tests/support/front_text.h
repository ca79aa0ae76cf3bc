#pragma once
// Fronts written out for comparison in tests.

#include <cstdio>
#include <string>
#include <vector>

#include "search/nondominated_front.h"

// Indices and the exact bits of both scores, so that two fronts compare equal
// only when every member and every score bit agrees.
inline std::string exact_front_text(const std::vector<ScoredPair>& members) {
    std::string out;
    char scores[80];
    for (const ScoredPair& m : members) {
        std::snprintf(scores, sizeof scores, ":%a/%a ", m.k2, m.aic);
        out += std::to_string(m.index) + scores;
    }
    return out;
}
