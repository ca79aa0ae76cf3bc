/*
 * Measures and lowers what threads cost under RLIMIT_AS, and keeps process-wide records of thread
 * use. The stack and arena settings act on later threads and allocations, so they have to come
 * first. The records share one mutex, and readers get copies.
 */
#include "base/thread_room.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t LIMITED_STACK_BYTES = size_t{1} << 20;

std::mutex shortfall_lock;
ThreadShortfall worst_shortfall;
int most_at_once = 1;

}  // namespace

void fit_threads_to_address_space() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        size_t stack = 0;
        // The default is only ever lowered: a stack of 1 MiB or less stays as it is.
        if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > LIMITED_STACK_BYTES &&
            ::pthread_attr_setstacksize(&attributes, LIMITED_STACK_BYTES) == 0)
            (void)::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
    }
    (void)::mallopt(M_ARENA_MAX, 1);
}

uint64_t address_space_headroom() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const uint64_t used = static_cast<uint64_t>(pages) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // Compared before subtracting, because the unsigned difference would wrap to a huge value once
    // use has passed the limit.
    return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

int startable_threads(int wanted) {
    std::vector<std::thread> started;
    try {
        started.reserve(static_cast<size_t>(wanted > 0 ? wanted : 0));
        while (static_cast<int>(started.size()) < wanted) started.emplace_back([] {});
    } catch (const std::system_error&) {
    }
    // Joined only after the last start, so the stacks are all held at once and the count is of
    // threads that fit together. A failed start throws, yet those already running must still be
    // joined: destroying a joinable std::thread terminates the program.
    for (std::thread& thread : started) thread.join();
    return static_cast<int>(started.size());
}

ThreadShortfall thread_shortfall() {
    std::lock_guard<std::mutex> guard(shortfall_lock);
    return worst_shortfall;
}

void note_thread_shortfall(int asked, int started) {
    std::lock_guard<std::mutex> guard(shortfall_lock);
    // The larger gap wins: 8 asked and 5 started replaces 4 and 2, while an equal gap keeps the
    // earlier pair.
    if (asked - started > worst_shortfall.asked - worst_shortfall.started) worst_shortfall = {asked, started};
}

int most_threads_at_once() {
    std::lock_guard<std::mutex> guard(shortfall_lock);
    return most_at_once;
}

void note_threads_at_once(int threads) {
    std::lock_guard<std::mutex> guard(shortfall_lock);
    if (threads > most_at_once) most_at_once = threads;
}
