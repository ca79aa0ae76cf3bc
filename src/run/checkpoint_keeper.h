#pragma once
// Keeps the checkpoint of a running scan: saves it every interval (at least
// once a minute) from a thread of its own, and when SIGINT or SIGTERM
// arrives stops the scan, saves it once more and keeps the line and the exit
// status (128 + the signal's number) that the run ends with. Each save
// replaces the previous one whole.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "run/checkpoint_format.h"
#include "run/run_failure.h"

// Somewhat under a minute, so that the saves come at least once a minute
// even when one is slow or starts late.
inline constexpr int64_t CHECKPOINT_INTERVAL_MS = 50 * 1000;

class CheckpointKeeper {
public:
    // `snapshot` is called on the keeper's thread and must be safe against
    // the scan running on. `note` writes a line for a person on standard
    // error (a save that failed); `stop_scan` asks the scan to end soon
    // (it is called before the last snapshot, which then holds all that the
    // scan completes).
    CheckpointKeeper(std::string path, int64_t interval_ms, std::function<Checkpoint()> snapshot,
                     std::function<void(const std::string& line)> note, std::function<void()> stop_scan);
    // Stops the thread and gives SIGINT and SIGTERM back their earlier
    // handling; a signal that came after the thread's last look is raised
    // again, so that it ends the process as it would have without a keeper.
    ~CheckpointKeeper();
    CheckpointKeeper(const CheckpointKeeper&) = delete;
    CheckpointKeeper& operator=(const CheckpointKeeper&) = delete;

    // Saves now, from the calling thread (the scan's end). False with
    // `error` set when the save failed.
    bool save_now(std::string& error);

    // Stops the keeper's thread, after the save it may be making. When a
    // signal came, the line ("Interrupted: ...") and the exit status that the
    // run ends with; nothing otherwise.
    PhaseOutcome finish();

private:
    void run();
    void interrupt(int signal_number);
    bool save(std::string& error);

    std::string path_;
    int64_t interval_ms_;
    std::function<Checkpoint()> snapshot_;
    std::function<void(const std::string& line)> note_;
    std::function<void()> stop_scan_;
    std::mutex save_lock_;  // one save at a time
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool reported_failure_ = false;
    PhaseOutcome interruption_;  // set by the thread, read once it has ended
    std::thread thread_;
};
