#pragma once
// How one scan is split over the processes of a job: process `part` of
// `parts` scores the contiguous range of combination indices
// [C * part / parts, C * (part + 1) / parts). The ranges follow the
// lexicographic order of the pairs, cover every index exactly once, and
// differ in length by at most one pair; with more processes than pairs some
// ranges are empty. Needs no MPI, so it is tested in every build.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/scoring_range.h"

// floor(combinations * part / parts) without overflow: combinations is
// written as q * parts + m, and m * part < parts * parts fits in 64 bits for
// any int count of processes.
inline int64_t partition_boundary(int64_t combinations, int parts, int part) {
    const int64_t q = combinations / parts;
    const int64_t m = combinations % parts;
    return q * part + m * part / parts;
}

inline ScoringRange partition_range(int64_t combinations, int parts, int part) {
    return ScoringRange{partition_boundary(combinations, parts, part),
                        partition_boundary(combinations, parts, part + 1)};
}

// Pairs scored from index 0 without a gap, when scored[r] pairs of ranges[r]
// have been scored from its start without a gap: the whole ranges, then the
// prefix of the first range that is not yet whole.
inline int64_t scored_prefix(const std::vector<ScoringRange>& ranges, const std::vector<int64_t>& scored) {
    int64_t prefix = 0;
    for (size_t r = 0; r < ranges.size(); ++r) {
        prefix = ranges[r].begin + scored[r];
        if (prefix < ranges[r].end) break;
    }
    return prefix;
}
