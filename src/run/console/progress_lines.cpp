/*
 * Keeps the number of the next line to print and moves it on by the interval as pairs are scored.
 */
#include "run/console/progress_lines.h"

ProgressLines::ProgressLines(int64_t combinations, int64_t interval, int64_t scored_before)
    : combinations_(combinations), interval_(interval), next_(interval) {
    // The first multiple n of the interval with n - 1 > scored_before.
    if (interval_ > 0 && scored_before >= 0) next_ = (scored_before + 1) / interval_ * interval_ + interval_;
}

std::string ProgressLines::due(int64_t scored) {
    std::string lines;
    if (interval_ <= 0) return lines;
    // Catches up on several lines at once.
    while (next_ <= combinations_ && next_ - 1 <= scored) {
        lines += std::to_string(next_) + "th/ " + std::to_string(combinations_) + " combinations;\n";
        next_ += interval_;
    }
    return lines;
}
