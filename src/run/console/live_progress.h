#pragma once
// One line on standard error, kept up to date while a long phase runs: pairs
// done of all, percent, pairs per second, elapsed and estimated time left.
// Shown only when standard error is a terminal and standard output is not
// (the usual `epifront > run.log`), so that the console transcript stays
// exactly what it is and a log file never sees the line.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct LiveProgressReading {
    const char* what;        // "scored" or "tested"
    int64_t done;            // pairs done, those of an earlier run included
    int64_t total;           // all pairs of the phase
    int64_t done_at_start;   // pairs already done when the phase started here
    double elapsed_seconds;  // since the phase started here
};

// The text of the line, without line end: for example
// "Scoring: 12,000 of 499,500 pairs scored (2.4%), 150,000 pairs/s, 0:00:08 elapsed, 0:00:03 left".
std::string format_live_progress(const char* phase, const LiveProgressReading& reading);

// True when standard error is a terminal and standard output is not.
bool live_progress_wanted();

// Redraws the line a few times a second from a thread of its own, which
// reads the count that the phase publishes. Does nothing when disabled.
class LiveProgress {
public:
    explicit LiveProgress(bool enabled);
    ~LiveProgress();
    LiveProgress(const LiveProgress&) = delete;
    LiveProgress& operator=(const LiveProgress&) = delete;

    // Starts showing a phase; the line is drawn at once.
    void begin(const char* phase, const char* what, int64_t total, int64_t done_at_start);
    // Safe from any thread; the count only grows.
    void set_done(int64_t done);
    // Clears the line; nothing is shown until the next begin.
    void end();
    // A line for a person on standard error, with the live line cleared
    // first and drawn again under it at the next redraw.
    void note(const std::string& line);

private:
    void draw_locked();
    void run();

    bool enabled_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread drawer_;
    bool stopping_ = false;
    bool showing_ = false;
    const char* phase_ = "";
    const char* what_ = "";
    int64_t total_ = 0;
    int64_t done_at_start_ = 0;
    int64_t started_ms_ = 0;
    std::atomic<int64_t> done_{0};
};
