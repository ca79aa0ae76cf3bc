/*
 * Cuts the steady clock's reading down to whole milliseconds.
 */
#include "base/clock.h"

#include <chrono>

int64_t monotonic_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
