#pragma once
// A fixed pseudo-random stream (splitmix64): the same numbers on every
// platform and compiler, unlike the library's distributions, so generated
// data sets and test cases are reproducible byte for byte.

#include <cstdint>

struct SplitMix64 {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1) with 53 random bits.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// One splitmix64 output for a given state: a stateless hash of `z`, for
// drawing the value of one (locus, sample) cell in any order.
inline uint64_t splitmix64_hash(uint64_t z) { return SplitMix64{z}.next(); }
