#pragma once
// A run of consecutive pairs of the search space, by combination index
// (base/combinations.h): the unit in which a scan is handed out, recorded
// and resumed.

#include <cstdint>

struct ScoringRange {
    int64_t begin = 0;  // first combination index
    int64_t end = 0;    // one past the last
};
