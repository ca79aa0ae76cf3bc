/*
 * Keeps a sorted list of half-open index ranges in one normal form and answers questions about it
 * by walking the list. The two adders restore the form by joining ranges that overlap or merely
 * touch, and the prefix and gap queries depend on it. The functions that cut a list work on
 * positions counted across its ranges instead of on indices, and share one walk.
 */
#include "search/scored_ranges.h"

#include <algorithm>

#include "search/pair_partition.h"

void add_scored(ScoredRanges& scored, ScoringRange range) {
    if (range.end <= range.begin) return;
    std::vector<ScoringRange>& ranges = scored.ranges;
    // The first range that ends at or after the new one's start touches it
    // or lies wholly behind it.
    auto first = std::lower_bound(ranges.begin(), ranges.end(), range.begin,
                                  [](const ScoringRange& r, int64_t begin) { return r.end < begin; });
    // Touching ranges are joined too: adding [5, 8) to [0, 5) and [8, 10) leaves the single range
    // [0, 10).
    auto last = first;
    while (last != ranges.end() && last->begin <= range.end) {
        range.begin = std::min(range.begin, last->begin);
        range.end = std::max(range.end, last->end);
        ++last;
    }
    // erase returns the place behind the removed run, which is where the joined range belongs;
    // with nothing absorbed this is a plain insertion.
    first = ranges.erase(first, last);
    ranges.insert(first, range);
}

void add_scored_ascending(ScoredRanges& scored, const std::vector<ScoringRange>& ranges) {
    std::vector<ScoringRange> merged;
    merged.reserve(scored.ranges.size() + ranges.size());
    const auto append = [&merged](ScoringRange range) {
        if (range.end <= range.begin) return;
        // Only the last range is compared, which suffices because ranges arrive by ascending
        // begin. The maximum below matters when the new range lies wholly inside the last.
        if (!merged.empty() && merged.back().end >= range.begin)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    };
    auto old = scored.ranges.cbegin(), added = ranges.cbegin();
    while (old != scored.ranges.cend() || added != ranges.cend()) {
        if (added == ranges.cend() || (old != scored.ranges.cend() && old->begin <= added->begin))
            append(*old++);
        else
            append(*added++);
    }
    // Replaced only now, since the loop was still reading the old list.
    scored.ranges = std::move(merged);
}

int64_t pair_count(const std::vector<ScoringRange>& ranges) {
    int64_t count = 0;
    for (const ScoringRange& r : ranges) count += r.end - r.begin;
    return count;
}

int64_t scored_count(const ScoredRanges& scored) { return pair_count(scored.ranges); }

int64_t scored_prefix_length(const ScoredRanges& scored) {
    // Neighbours have a gap between them, so the first range alone is the whole prefix.
    if (scored.ranges.empty() || scored.ranges.front().begin != 0) return 0;
    return scored.ranges.front().end;
}

std::vector<ScoringRange> unscored_ranges(const ScoredRanges& scored, int64_t combinations) {
    std::vector<ScoringRange> gaps;
    int64_t at = 0;
    for (const ScoringRange& r : scored.ranges) {
        // With 10 combinations and [2, 4), [6, 12) scored, the gaps are [0, 2) and [4, 6).
        if (r.begin > at) gaps.push_back(ScoringRange{at, std::min(r.begin, combinations)});
        at = std::max(at, r.end);
        if (at >= combinations) break;
    }
    if (at < combinations) gaps.push_back(ScoringRange{at, combinations});
    return gaps;
}

namespace {

// The pairs of `ranges` from position `from` to `to` in their order.
std::vector<ScoringRange> pairs_between(const std::vector<ScoringRange>& ranges, int64_t from, int64_t to) {
    std::vector<ScoringRange> out;
    int64_t passed = 0;
    for (const ScoringRange& r : ranges) {
        const int64_t length = r.end - r.begin;
        // Clips the wanted positions to those this range covers, [passed, passed + length).
        // Positions 3 to 6 of [10, 14), [20, 23) give [13, 14) and [20, 22).
        const int64_t begin = std::max(from, passed), end = std::min(to, passed + length);
        if (begin < end) out.push_back(ScoringRange{r.begin + (begin - passed), r.begin + (end - passed)});
        passed += length;
        if (passed >= to) break;
    }
    return out;
}

}  // namespace

std::vector<ScoringRange> share_of(const std::vector<ScoringRange>& ranges, int parts, int part) {
    const int64_t total = pair_count(ranges);
    // A part ends at the boundary where the next begins, so neighbouring shares neither overlap
    // nor leave pairs out.
    return pairs_between(ranges, partition_boundary(total, parts, part), partition_boundary(total, parts, part + 1));
}

std::vector<ScoringRange> first_pairs(const std::vector<ScoringRange>& ranges, int64_t count) {
    return pairs_between(ranges, 0, count);
}

int64_t index_after_pairs(const std::vector<ScoringRange>& ranges, int64_t count, int64_t combinations) {
    const std::vector<ScoringRange> next = pairs_between(ranges, count, count + 1);
    return next.empty() ? combinations : next.front().begin;
}
