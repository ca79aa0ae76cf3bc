/*
 * Keeps the scored ranges and their front in step while several threads use them. Each method
 * holds the one lock for its whole reading or writing of the two, and merges into what the
 * receiver already has instead of replacing it.
 */
#include "search/scan_record.h"

void ScanRecord::add_tile(const std::vector<TileSegment>& segments, const NondominatedFront& tile_front) {
    // Gathered outside the lock; a tile's segments ascend with their rows.
    std::vector<ScoringRange> ranges;
    ranges.reserve(segments.size());
    for (const TileSegment& segment : segments) ranges.push_back(segment.positions);
    std::lock_guard<std::mutex> guard(lock_);
    // Ranges and front change under the same guard; a copy taken between them would list pairs as
    // scored without their front members.
    add_scored_ascending(scored_, ranges);
    merge_fronts(front_, tile_front);
}

void ScanRecord::copy_into(ScoredRanges& scored, NondominatedFront& front) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const ScoringRange& range : scored_.ranges) add_scored(scored, range);
    merge_fronts(front, front_);
}

void ScanRecord::add_scanned(const ScoredRanges& scored, const NondominatedFront& front) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const ScoringRange& range : scored.ranges) add_scored(scored_, range);
    merge_fronts(front_, front);
}

void ScanRecord::take_into(ScoredRanges& scored, NondominatedFront& front) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const ScoringRange& range : scored_.ranges) add_scored(scored, range);
    merge_fronts(front, front_);
    // Cleared under the lock that covered the copying, so a tile added meanwhile waits and lands
    // in the emptied record instead of being lost.
    scored_ = ScoredRanges{};
    front_ = NondominatedFront{};
}

