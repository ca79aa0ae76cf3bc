#include "run/build_info.h"

#include "run/build_commit.h"
#include "stats/aic_kernel.h"

std::string build_commit() { return EPIFRONT_BUILD_COMMIT; }

std::string simd_level() {
    // The same questions, in the same order, that the kernels ask when they
    // choose.
    __builtin_cpu_init();
    const char* counts = "portable";
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq")) counts = "avx512-vpopcntdq";
    else if (__builtin_cpu_supports("popcnt")) counts = "popcnt";
    return std::string("contingency counts ") + counts + ", AIC " + (aic_avx2_available() ? "avx2" : "sse2");
}
