#pragma once
// The log's progress of the scan, in place of the console's progress lines
// (one every `progress` pairs: 74,955 lines on 3.7M pairs at the default),
// which the log does not copy: a line as the scan starts, one as each tenth
// of all pairs is passed, with the rate and the time left, and one at its
// end. Eleven lines for a whole scan, whatever its size; a person reading
// the log of a long run still sees how it went.

#include <cstdint>
#include <string>

class LogProgress {
public:
    // `done_at_start`: the pairs an earlier run scored, when this one resumes.
    LogProgress(int64_t total, int64_t done_at_start);

    // "Scoring started: 0 of 499,500 pairs scored", with its line end.
    std::string start_line() const;

    // The line due now that `done` pairs are scored (those of an earlier run
    // included), `elapsed_seconds` after the start here: one when a tenth
    // not yet told of has been passed (the last such one, when several are
    // passed at once), as the live line reads ("Scoring: 49,950 of 499,500
    // pairs scored (10.0%), ... left"); empty otherwise. The end is
    // end_line's, not a tenth.
    std::string due(int64_t done, double elapsed_seconds);

    // "Scoring ended: 499,500 of 499,500 pairs scored (100.0%), ...".
    std::string end_line(double elapsed_seconds) const;

private:
    int64_t total_;
    int64_t done_at_start_;
    int next_tenth_;  // the first tenth not yet told of, 1 to 10
};
