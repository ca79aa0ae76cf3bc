/*
 * Queries the processor on the first call of cpu_features and returns the same object from then
 * on; the static is initialized once even when threads call together.
 */
#include "base/cpu_features.h"

namespace {

CpuFeatures read_cpu_features() {
    __builtin_cpu_init();
    CpuFeatures features;
    features.popcnt = __builtin_cpu_supports("popcnt");
    features.avx2 = __builtin_cpu_supports("avx2");
    features.avx512f = __builtin_cpu_supports("avx512f");
    features.avx512_popcount = __builtin_cpu_supports("avx512vpopcntdq");
    return features;
}

}  // namespace

const CpuFeatures& cpu_features() {
    static const CpuFeatures features = read_cpu_features();
    return features;
}
