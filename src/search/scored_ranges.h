#pragma once
// Which pairs of a scan have been scored, as ranges of combination indices,
// and how the pairs still to score are shared out. A scan that is stopped and
// resumed (with other thread counts, other numbers of processes) leaves a
// prefix and scattered completed tiles; only the gaps between them are
// scored again.

#include <cstdint>
#include <vector>

#include "search/scoring_range.h"

// Ascending, disjoint, non-empty ranges with a gap between any two.
struct ScoredRanges {
    std::vector<ScoringRange> ranges;
};

// Adds a range (empty ranges change nothing), merging it with its neighbours.
void add_scored(ScoredRanges& scored, ScoringRange range);

// Adds ascending, disjoint ranges (a tile's row segments) in one pass over
// both lists: the same as adding each, without moving the ranges behind each
// one's place again.
void add_scored_ascending(ScoredRanges& scored, const std::vector<ScoringRange>& ranges);

int64_t scored_count(const ScoredRanges& scored);

// Pairs scored from index 0 without a gap.
int64_t scored_prefix_length(const ScoredRanges& scored);

// The ranges of [0, combinations) that are not scored, ascending.
std::vector<ScoringRange> unscored_ranges(const ScoredRanges& scored, int64_t combinations);

int64_t pair_count(const std::vector<ScoringRange>& ranges);

// Share `part` of `parts`: the pairs of `ranges`, taken in order, split into
// `parts` contiguous runs whose sizes differ by at most one pair.
std::vector<ScoringRange> share_of(const std::vector<ScoringRange>& ranges, int parts, int part);

// The first `count` pairs of `ranges`, in order, as ranges.
std::vector<ScoringRange> first_pairs(const std::vector<ScoringRange>& ranges, int64_t count);

// The combination index of pair number `count` (from 0) of `ranges` taken
// in order, or `combinations` when they have no more pairs. When everything
// outside `ranges` is scored and their first `count` pairs are, it is the
// number of pairs scored from index 0 without a gap.
int64_t index_after_pairs(const std::vector<ScoringRange>& ranges, int64_t count, int64_t combinations);
