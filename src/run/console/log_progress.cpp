/*
 * Tells the log how far scoring has come, using the live line's format. The object remembers the
 * next tenth to report, so due must be called with counts in rising order, while the start and end
 * lines change nothing.
 */
#include "run/console/log_progress.h"

#include "base/text.h"
#include "run/console/live_progress.h"

namespace {

// The tenths of `total` that `done` has reached, 0 to 10, exactly (in 128
// bits, as 10 * done may not fit in 64).
int tenths_reached(int64_t done, int64_t total) {
    // Checked first, so an empty total counts as complete and is never divided by.
    if (total <= 0 || done >= total) return 10;
    if (done <= 0) return 0;
    return static_cast<int>(static_cast<__int128>(done) * 10 / total);
}

}  // namespace

// Resuming at 250 of 1,000 pairs has reached tenth 2, so the first line due is at tenth 3.
LogProgress::LogProgress(int64_t total, int64_t done_at_start)
    : total_(total), done_at_start_(done_at_start), next_tenth_(tenths_reached(done_at_start, total) + 1) {}

std::string LogProgress::start_line() const {
    return "Scoring started: " + with_thousands(done_at_start_) + " of " + with_thousands(total_) + " pairs scored\n";
}

std::string LogProgress::due(int64_t done, double elapsed_seconds) {
    const int reached = tenths_reached(done, total_);
    if (reached < next_tenth_ || reached >= 10) return std::string();
    // A jump from tenth 1 to tenth 4 gives one line and waits for tenth 5.
    next_tenth_ = reached + 1;
    return format_live_progress("Scoring", LiveProgressReading{"scored", done, total_, done_at_start_, elapsed_seconds}) +
           "\n";
}

std::string LogProgress::end_line(double elapsed_seconds) const {
    return format_live_progress("Scoring ended",
                                LiveProgressReading{"scored", total_, total_, done_at_start_, elapsed_seconds}) +
           "\n";
}
