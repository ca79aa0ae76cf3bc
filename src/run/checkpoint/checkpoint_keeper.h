#pragma once
// Keeps the checkpoint of a running scan: saves it every interval (once a
// minute) from a thread of its own, and when SIGINT or SIGTERM arrives
// (run/console/interrupts.h) saves it once more and gives the line that says so.
// Each save replaces the previous one whole.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "run/checkpoint/checkpoint_format.h"

// Somewhat under a minute, so that the saves come at least once a minute
// even when one is slow or starts late. The program always saves at this
// interval; only a test-only build of it (tests/support/test_hooks_main.cpp)
// passes a shorter one.
inline constexpr int64_t CHECKPOINT_INTERVAL_MS = 50 * 1000;

class CheckpointKeeper {
public:
    // `snapshot` is called on the keeper's thread and must be safe against
    // the scan running on. `note` writes a line for a person on standard
    // error (a save that failed); `ending` runs before an interrupted process
    // says so and ends (to clear the live progress line, say). `pairs` is
    // what the scan scores: every pair, or the positions of its pair space,
    // as an interrupted run says it.
    CheckpointKeeper(std::string path, int64_t interval_ms, int64_t pairs, std::function<Checkpoint()> snapshot,
                     std::function<void(const std::string& line)> note, std::function<void()> ending);
    // Stops the thread; an interrupt no longer saves through it.
    ~CheckpointKeeper();
    CheckpointKeeper(const CheckpointKeeper&) = delete;
    CheckpointKeeper& operator=(const CheckpointKeeper&) = delete;

    // Saves now, from the calling thread (the scan's end). The failure when
    // the save failed.
    Failure save_now();

private:
    void run();
    Failure save();

    std::string path_;
    int64_t interval_ms_;
    int64_t pairs_;
    std::function<Checkpoint()> snapshot_;
    std::function<void(const std::string& line)> note_;
    std::function<void()> ending_;
    std::mutex save_lock_;  // one save at a time
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool reported_failure_ = false;
    std::thread thread_;
};
