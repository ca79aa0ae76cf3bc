#pragma once
// One way to spread work over threads: `parallel_for(threads, count, work)`
// calls `work(worker, index)` once for every index in [0, count). Indices are
// handed out one at a time from a shared counter, so a slow index never holds
// back the others; the caller is worker 0, and with one thread the loop runs
// on it alone: the single-thread path is the same code. Output that must not
// depend on timing goes into per-index or per-worker slots.
//
// Every thread is joined before it returns. The first exception thrown by any
// call of `work` stops the handing out of further indices and is rethrown
// here once all threads have ended. A thread that the system will not start
// (an address-space or process limit) leaves the work to the threads that
// did start, and is noted (base/thread_room.h).

#include <cstdint>
#include <functional>

using ParallelWork = std::function<void(int worker, int64_t index)>;

// Number of workers that a call with these arguments uses: 1 to `threads`,
// never more than `count`. Sizes the caller's per-worker slots.
int parallel_workers(int threads, int64_t count);

void parallel_for(int threads, int64_t count, const ParallelWork& work);
