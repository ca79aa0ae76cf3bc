#pragma once
// Threads under an address-space limit (ulimit -v, as batch schedulers set
// it with h_vmem). Each thread reserves its stack, 8 MiB by default, and
// glibc may reserve 64 MiB more for a malloc arena of its own: a few threads
// take a limit that the data set itself fits in many times over. A thread
// that cannot be had must not end the run with a bare system message, nor
// (in htslib's threaded decompression, which does not check) hang it.

#include <cstdint>
#include <string>

// Under a finite address-space limit: threads started from now on reserve
// 1 MiB of stack (the program's threads need a fraction of it; the suite
// passes with 256 KiB) and every thread allocates from one malloc arena.
// Nothing changes without a limit. Called once, before any thread starts.
void fit_threads_to_address_space();

// The address space a process may still take under its limit (ulimit -v),
// in bytes; UINT64_MAX without a limit.
uint64_t address_space_headroom();

// How many of `wanted` threads can be started now (each is started and
// ended again at once), from 0 to `wanted`.
int startable_threads(int wanted);

// The most threads a call of parallel_for asked for and did not get, and
// what it got then: the run says so once.
struct ThreadShortfall {
    int asked = 0;
    int started = 0;
};
ThreadShortfall thread_shortfall();
void note_thread_shortfall(int asked, int started);

// The most threads that ran one piece of work at once so far (1 before any).
int most_threads_at_once();
void note_threads_at_once(int threads);
