#include "base/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/thread_room.h"

int parallel_workers(int threads, int64_t count) {
    return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(std::max(threads, 1), count)));
}

void parallel_for(int threads, int64_t count, const ParallelWork& work) {
    if (count <= 0) return;
    std::atomic<int64_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr error) {
        std::lock_guard<std::mutex> guard(failure_lock);
        if (!failure) failure = error;
        stop.store(true);
    };
    const auto run = [&](int worker) {
        try {
            while (!stop.load(std::memory_order_relaxed)) {
                const int64_t index = next.fetch_add(1);
                if (index >= count) return;
                work(worker, index);
            }
        } catch (...) {
            fail(std::current_exception());
        }
    };

    const int workers = parallel_workers(threads, count);
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<size_t>(workers - 1));
        for (int w = 1; w < workers; ++w) pool.emplace_back(run, w);
    } catch (const std::system_error&) {
        // The system gives no more threads (an address-space or process
        // limit): the indices are handed out all the same, to the threads
        // that did start, and the run hears of it.
        note_thread_shortfall(workers, static_cast<int>(pool.size()) + 1);
    } catch (...) {
        // Nothing more is handed out; the threads already started end and
        // are joined below.
        fail(std::current_exception());
    }
    note_threads_at_once(static_cast<int>(pool.size()) + 1);
    run(0);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}
