#include "run/checkpoint/checkpoint_keeper.h"

#include <algorithm>
#include <chrono>

#include "base/clock.h"
#include "run/checkpoint/checkpoint_file.h"
#include "run/console/interrupts.h"

CheckpointKeeper::CheckpointKeeper(std::string path, int64_t interval_ms, int64_t pairs,
                                   std::function<Checkpoint()> snapshot,
                                   std::function<void(const std::string& line)> note, std::function<void()> ending)
    : path_(std::move(path)),
      interval_ms_(std::max<int64_t>(1, interval_ms)),
      pairs_(pairs),
      snapshot_(std::move(snapshot)),
      note_(std::move(note)),
      ending_(std::move(ending)) {
    // An interrupt (run/console/interrupts.h) saves the scan as far as it has come,
    // and says so.
    on_interrupt([this] {
        const Checkpoint checkpoint = snapshot_();
        std::lock_guard<std::mutex> saving(save_lock_);
        const Failure failure = save_checkpoint(path_, checkpoint);
        if (ending_) ending_();
        return !failure ? "Interrupted: the checkpoint \"" + path_ + "\" holds " +
                              std::to_string(scored_count(checkpoint.scored)) + " of " +
                              std::to_string(pairs_) + " pairs scored"
                        : "Interrupted: " + failure->message;
    });
    thread_ = std::thread([this] { run(); });
}

CheckpointKeeper::~CheckpointKeeper() {
    // The run says what an interrupt does from here on.
    on_interrupt(nullptr);
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

Failure CheckpointKeeper::save() {
    std::lock_guard<std::mutex> guard(save_lock_);
    return save_checkpoint(path_, snapshot_());
}

Failure CheckpointKeeper::save_now() { return save(); }

void CheckpointKeeper::run() {
    const int64_t interval = interval_ms_;
    int64_t next_save = monotonic_milliseconds() + interval;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
        wake_.wait_for(guard, std::chrono::milliseconds(std::max<int64_t>(1, next_save - monotonic_milliseconds())));
        if (stopping_) break;
        if (monotonic_milliseconds() < next_save) continue;
        guard.unlock();
        // A checkpoint that cannot be saved (a full disk, say) leaves the
        // previous one and the scan goes on; the user hears of it once.
        const Failure failure = save();
        if (failure && !reported_failure_) {
            reported_failure_ = true;
            if (note_) note_(failure->message + "; the scan goes on");
        }
        // On the schedule, not after the save, which takes its own time.
        next_save = std::max(next_save + interval, monotonic_milliseconds());
        guard.lock();
    }
}
