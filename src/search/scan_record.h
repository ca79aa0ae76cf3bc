#pragma once
// What a running scan has finished so far, for a checkpoint to copy at any
// moment: the ranges of the completed blocks and the front of exactly their
// pairs. Blocks are added whole, under a lock, so a copy never holds a pair
// that is in the front but not among the scored ranges, or the other way.

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "search/nondominated_front.h"
#include "search/scored_ranges.h"

// Thrown by a stopped record at the next completed block, which ends the
// scan that adds it once every thread has finished its current block.
struct ScanStopped : std::runtime_error {
    ScanStopped() : std::runtime_error("The scan was stopped") {}
};

class ScanRecord {
public:
    // A completed block: its pairs and their front. Throws ScanStopped once
    // the record is stopped: the block is not added.
    void add_block(ScoringRange block, const NondominatedFront& block_front);
    // Takes no block from now on, so that a copy made after this holds
    // everything the scan will have recorded.
    void stop();
    bool stopped() const { return stopped_.load(); }
    // Completed blocks of another record (of another process, say), whole.
    void add_scanned(const ScoredRanges& scored, const NondominatedFront& front);
    // Adds what is recorded to `scored` and `front`.
    void copy_into(ScoredRanges& scored, NondominatedFront& front) const;
    // The same, and the record starts again empty: for handing on what was
    // completed since the last time.
    void take_into(ScoredRanges& scored, NondominatedFront& front);

private:
    mutable std::mutex lock_;
    std::atomic<bool> stopped_{false};
    ScoredRanges scored_;
    NondominatedFront front_;
};
