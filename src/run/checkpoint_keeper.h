#pragma once
// Keeps the checkpoint of a running scan: saves it every interval (once a
// minute) from a thread of its own, and when SIGINT or SIGTERM arrives
// (run/interrupts.h) saves it once more and gives the line that says so.
// Each save replaces the previous one whole.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "run/checkpoint_format.h"

// At least once a minute. The tests make it far shorter through the environment
// variable EPIFRONT_TEST_CHECKPOINT_MS (milliseconds), to reach every moment
// of a save in a run of seconds; it is no setting of the program.
int64_t checkpoint_interval_milliseconds();

class CheckpointKeeper {
public:
    // `snapshot` is called on the keeper's thread and must be safe against
    // the scan running on. `note` writes a line for a person on standard
    // error (a save that failed); `ending` runs before an interrupted process
    // says so and ends (to clear the live progress line, say).
    CheckpointKeeper(std::string path, std::function<Checkpoint()> snapshot,
                     std::function<void(const std::string& line)> note, std::function<void()> ending);
    // Stops the thread; an interrupt no longer saves through it.
    ~CheckpointKeeper();
    CheckpointKeeper(const CheckpointKeeper&) = delete;
    CheckpointKeeper& operator=(const CheckpointKeeper&) = delete;

    // Saves now, from the calling thread (the scan's end). False with
    // `error` set when the save failed.
    bool save_now(std::string& error);

private:
    void run();
    bool save(std::string& error);

    std::string path_;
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
