#include "run/checkpoint_keeper.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/clock.h"
#include "base/write_all.h"
#include "run/checkpoint_file.h"
#include "run/run_log.h"

namespace {

// Somewhat under a minute, so that the saves come at least once a minute
// even when one is slow or starts late.
constexpr int64_t SAVE_INTERVAL_MS = 50 * 1000;
// How soon a signal is noticed.
constexpr std::chrono::milliseconds SIGNAL_POLL{20};

std::atomic<int> pending_signal{0};

extern "C" void note_signal(int signal_number) { pending_signal.store(signal_number); }

struct sigaction earlier_interrupt, earlier_terminate;

// The one line of an interrupted run, written in one call so that it cannot
// tear with a progress line of the scan.
void write_console_line(const std::string& line) {
    copy_to_run_log(line + "\n");
    (void)write_all(STDOUT_FILENO, line + "\n");
}

}  // namespace

int64_t checkpoint_interval_milliseconds() {
    if (const char* hook = std::getenv("EPIFRONT_TEST_CHECKPOINT_MS")) {
        const long long value = std::atoll(hook);
        if (value > 0) return value;
    }
    return SAVE_INTERVAL_MS;
}

CheckpointKeeper::CheckpointKeeper(std::string path, std::function<Checkpoint()> snapshot,
                                   std::function<void(const std::string& line)> note, std::function<void()> ending)
    : path_(std::move(path)),
      snapshot_(std::move(snapshot)),
      note_(std::move(note)),
      ending_(std::move(ending)) {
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
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sigaction(SIGINT, &earlier_interrupt, nullptr);
    sigaction(SIGTERM, &earlier_terminate, nullptr);
    // A signal that came after the last look ends the run as it would have.
    if (const int signal_number = pending_signal.exchange(0)) ::raise(signal_number);
}

bool CheckpointKeeper::save(std::string& error) {
    std::lock_guard<std::mutex> guard(save_lock_);
    return save_checkpoint(path_, snapshot_(), error);
}

bool CheckpointKeeper::save_now(std::string& error) { return save(error); }

void CheckpointKeeper::run() {
    const int64_t interval = checkpoint_interval_milliseconds();
    int64_t next_save = monotonic_milliseconds() + interval;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
        wake_.wait_for(guard, std::min(SIGNAL_POLL, std::chrono::milliseconds(interval)));
        if (stopping_) break;
        if (const int signal_number = pending_signal.load()) {
            guard.unlock();
            std::string error;
            const Checkpoint checkpoint = snapshot_();
            std::lock_guard<std::mutex> saving(save_lock_);
            const bool saved = save_checkpoint(path_, checkpoint, error);
            if (ending_) ending_();
            write_console_line(saved ? "Interrupted: the checkpoint \"" + path_ + "\" holds " +
                                           std::to_string(scored_count(checkpoint.scored)) + " of " +
                                           std::to_string(checkpoint.combinations) + " pairs scored"
                                     : "Interrupted: " + error);
            std::_Exit(128 + signal_number);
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
        next_save = std::max(next_save + interval, monotonic_milliseconds());
        guard.lock();
    }
}
