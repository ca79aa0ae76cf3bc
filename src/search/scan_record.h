#pragma once
// What a running scan has finished so far, for a checkpoint to copy at any
// moment: the ranges of the completed tiles and the front of exactly their
// pairs. Tiles are added whole, under a lock, so a copy never holds a pair
// that is in the front but not among the scored ranges, or the other way.

#include <mutex>

#include "search/nondominated_front.h"
#include "search/scored_ranges.h"
#include "search/share_tiles.h"

class ScanRecord {
public:
    // A completed tile: its row segments' pairs and their front.
    void add_tile(const std::vector<TileSegment>& segments, const NondominatedFront& tile_front);
    // Completed tiles of another record (of another process, say), whole.
    void add_scanned(const ScoredRanges& scored, const NondominatedFront& front);
    // Adds what is recorded to `scored` and `front`.
    void copy_into(ScoredRanges& scored, NondominatedFront& front) const;
    // The same, and the record starts again empty: for handing on what was
    // completed since the last time.
    void take_into(ScoredRanges& scored, NondominatedFront& front);

private:
    mutable std::mutex lock_;
    ScoredRanges scored_;
    NondominatedFront front_;
};
