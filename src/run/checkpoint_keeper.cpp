#include "run/checkpoint_keeper.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "base/clock.h"
#include "run/checkpoint_file.h"

namespace {

// How soon a signal is noticed.
constexpr std::chrono::milliseconds SIGNAL_POLL{20};

// The handler only notes the signal; the keeper's thread does the rest.
std::atomic<int> pending_signal{0};

extern "C" void note_signal(int signal_number) { pending_signal.store(signal_number); }

struct sigaction earlier_interrupt, earlier_terminate;

}  // namespace

CheckpointKeeper::CheckpointKeeper(std::string path, int64_t interval_ms, std::function<Checkpoint()> snapshot,
                                   std::function<void(const std::string& line)> note, std::function<void()> stop_scan)
    : path_(std::move(path)),
      interval_ms_(std::max<int64_t>(1, interval_ms)),
      snapshot_(std::move(snapshot)),
      note_(std::move(note)),
      stop_scan_(std::move(stop_scan)) {
    pending_signal.store(0);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &earlier_interrupt);
    sigaction(SIGTERM, &action, &earlier_terminate);
    thread_ = std::thread([this] { run(); });
}

CheckpointKeeper::~CheckpointKeeper() {
    finish();
    sigaction(SIGINT, &earlier_interrupt, nullptr);
    sigaction(SIGTERM, &earlier_terminate, nullptr);
    if (const int signal_number = pending_signal.exchange(0)) ::raise(signal_number);
}

bool CheckpointKeeper::save(std::string& error) {
    std::lock_guard<std::mutex> guard(save_lock_);
    return save_checkpoint(path_, snapshot_(), error);
}

bool CheckpointKeeper::save_now(std::string& error) { return save(error); }

PhaseOutcome CheckpointKeeper::finish() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    return interruption_;
}

// Called without lock_. The scan is stopped first, so that the checkpoint
// holds every pair that the run has scored when it ends.
void CheckpointKeeper::interrupt(int signal_number) {
    if (stop_scan_) stop_scan_();
    std::string error;
    const Checkpoint checkpoint = snapshot_();
    bool saved;
    {
        std::lock_guard<std::mutex> saving(save_lock_);
        saved = save_checkpoint(path_, checkpoint, error);
    }
    const std::string line = saved ? "Interrupted: the checkpoint \"" + path_ + "\" holds " +
                                         std::to_string(scored_count(checkpoint.scored)) + " of " +
                                         std::to_string(checkpoint.combinations) + " pairs scored"
                                   : "Interrupted: " + error;
    interruption_ = RunFailure{line, 128 + signal_number};
}

void CheckpointKeeper::run() {
    int64_t next_save = monotonic_milliseconds() + interval_ms_;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
        wake_.wait_for(guard, std::min(SIGNAL_POLL, std::chrono::milliseconds(interval_ms_)));
        if (stopping_) break;
        if (const int signal_number = pending_signal.exchange(0)) {
            guard.unlock();
            interrupt(signal_number);
            // The run ends; there is nothing more to keep.
            return;
        }
        if (monotonic_milliseconds() < next_save) continue;
        guard.unlock();
        std::string error;
        // A checkpoint that cannot be saved (a full disk, say) leaves the
        // previous one and the scan goes on; the user hears of it once.
        if (!save(error) && !reported_failure_) {
            reported_failure_ = true;
            if (note_) note_(error + "; the scan goes on");
        }
        // On the schedule, not after the save, which takes its own time.
        next_save = std::max(next_save + interval_ms_, monotonic_milliseconds());
        guard.lock();
    }
}
