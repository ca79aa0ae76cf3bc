#pragma once
// What the processor can do beyond the baseline x86-64 that the program is
// compiled for, read once. Every kernel with faster twins selects through it
// the same way: an exported `<kernel>_for(const CpuFeatures&)` names the twin
// for a set of features, and the kernel's entry point keeps
// `static const auto chosen = <kernel>_for(cpu_features());` and calls it.
// The twins themselves are exported too, so that tests run each one the
// processor has against the portable one.

struct CpuFeatures {
    bool popcnt = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512_popcount = false;  // AVX512_VPOPCNTDQ: popcount of each 64-bit lane
};

// The features of the processor running the program.
const CpuFeatures& cpu_features();

// The fastest of a counting kernel's three twins that `cpu` can run: the one
// for AVX-512 with its popcount, the one with the popcount instruction, or
// the portable one.
template <class Kernel>
Kernel fastest_popcount_twin(const CpuFeatures& cpu, Kernel avx512, Kernel popcnt, Kernel portable) {
    if (cpu.avx512f && cpu.avx512_popcount) return avx512;
    if (cpu.popcnt) return popcnt;
    return portable;
}
