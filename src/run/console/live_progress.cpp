#include "run/console/live_progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/text.h"
#include "run/console/console_copy.h"
#include "base/write_all.h"

namespace {

// A few redraws a second: enough to look alive, too few to cost anything.
constexpr std::chrono::milliseconds REDRAW_INTERVAL{250};

std::string clock_text(double seconds) {
    const int64_t whole = static_cast<int64_t>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return text;
}

// Straight to the descriptor, unbuffered as std::cerr is, so that the
// order with the other lines of standard error holds; a closed terminal only
// loses the line.
void write_to_standard_error(const std::string& text) { (void)write_all(STDERR_FILENO, text); }

// Back to the start of the line, and everything on it erased.
const char* const CLEAR_LINE = "\r\033[K";

}  // namespace

std::string format_live_progress(const char* phase, const LiveProgressReading& reading) {
    std::string line = std::string(phase) + ": " + with_thousands(reading.done) + " of " + with_thousands(reading.total) +
                       " pairs " + reading.what;
    if (reading.total > 0) {
        char percent[32];
        // Rounded down, so that 100% means done.
        std::snprintf(percent, sizeof percent, " (%.1f%%)",
                      std::floor(1000.0 * static_cast<double>(reading.done) / static_cast<double>(reading.total)) /
                          10.0);
        line += percent;
    }
    const int64_t done_here = reading.done - reading.done_at_start;
    // No rate yet without pairs done here or before any time has passed (a
    // fast scan's tenth can come within the clock's first reading).
    const bool known = done_here > 0 && reading.elapsed_seconds > 0;
    const double rate = known ? static_cast<double>(done_here) / reading.elapsed_seconds : 0.0;
    line += ", " + (known ? with_thousands(static_cast<int64_t>(rate)) : std::string("?")) + " pairs/s";
    line += ", " + clock_text(reading.elapsed_seconds) + " elapsed, ";
    line += known ? clock_text(static_cast<double>(reading.total - reading.done) / rate) : std::string("?:??:??");
    return line + " left";
}

bool live_progress_wanted() { return ::isatty(STDERR_FILENO) == 1 && ::isatty(STDOUT_FILENO) != 1; }

LiveProgress::LiveProgress(bool enabled) : enabled_(enabled) {
    if (enabled_) drawer_ = std::thread([this] { run(); });
}

LiveProgress::~LiveProgress() {
    if (!enabled_) return;
    end();
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    drawer_.join();
}

void LiveProgress::begin(const char* phase, const char* what, int64_t total, int64_t done_at_start) {
    if (!enabled_) return;
    std::lock_guard<std::mutex> guard(lock_);
    phase_ = phase;
    what_ = what;
    total_ = total;
    done_at_start_ = done_at_start;
    done_.store(done_at_start);
    started_ms_ = monotonic_milliseconds();
    showing_ = true;
    draw_locked();
}

void LiveProgress::set_done(int64_t done) {
    if (!enabled_) return;
    int64_t shown = done_.load(std::memory_order_relaxed);
    while (done > shown && !done_.compare_exchange_weak(shown, done, std::memory_order_relaxed)) {
    }
}

void LiveProgress::end() {
    if (!enabled_) return;
    std::lock_guard<std::mutex> guard(lock_);
    if (!showing_) return;
    showing_ = false;
    write_to_standard_error(CLEAR_LINE);
}

void LiveProgress::note(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    write_to_standard_error((showing_ ? CLEAR_LINE : std::string()) + line + "\n");
    // The log gets the note, not the terminal's erasing of the live line.
    copy_to_run_log(line + "\n");
}

void LiveProgress::draw_locked() {
    const LiveProgressReading reading{what_, done_.load(std::memory_order_relaxed), total_, done_at_start_,
                                      static_cast<double>(monotonic_milliseconds() - started_ms_) / 1000.0};
    write_to_standard_error(std::string("\r") + format_live_progress(phase_, reading) + "\033[K");
}

void LiveProgress::run() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
        wake_.wait_for(guard, REDRAW_INTERVAL);
        if (showing_ && !stopping_) draw_locked();
    }
}
