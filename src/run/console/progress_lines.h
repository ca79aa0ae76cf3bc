#pragma once
// The console's progress lines of the scoring pass: the line numbered n (a
// multiple of the interval, at most all pairs) reads "<n>th/ <C> combinations;"
// and is due once n - 1 pairs have been scored from the first without a gap.

#include <cstdint>
#include <string>

class ProgressLines {
public:
    // `interval` 0 prints no line. A resumed scan passes the pairs that its
    // earlier run had scored without a gap: that run printed every line due
    // by then.
    ProgressLines(int64_t combinations, int64_t interval, int64_t scored_before = -1);

    // The lines due now that `scored` pairs are scored without a gap, in one
    // text, each with its line end; empty when none is due.
    std::string due(int64_t scored);

private:
    int64_t combinations_;
    int64_t interval_;
    int64_t next_;
};
