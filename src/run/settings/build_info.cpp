/*
 * Names the build's commit and the kernels in use, by comparing the function pointers that the
 * selectors return for this processor with the known kernels.
 */
#include "run/settings/build_info.h"

#include "base/cpu_features.h"
#include "run/build_commit.h"
#include "stats/aic_finite_lanes.h"
#include "stats/aic_kernel.h"
#include "stats/contingency_kernels.h"

std::string build_commit() { return EPIFRONT_BUILD_COMMIT; }

std::string simd_level() {
    // The kernels' own choice for this processor, named.
    const CpuFeatures& cpu = cpu_features();
    const CellCounter counter = cell_counter_for(cpu);
    // The last label of each chain is the catch-all: a kernel added to a selector without a branch
    // here would be reported under it.
    const char* counts = counter == count_cells_avx512 ? "avx512-vpopcntdq"
                         : counter == count_cells_popcnt ? "popcnt"
                                                         : "portable";
    const char* aic = aic_pass_sums_for(cpu) == aic_pass_sums_avx2 ? "avx2" : "sse2";
    const AicFiniteBatch certificate = aic_trajectories_finite_for(cpu);
    const char* bound = certificate == aic_trajectories_finite_avx512 ? "avx512"
                        : certificate == aic_trajectories_finite_avx2 ? "avx2"
                                                                      : "sse2";
    // The leading std::string makes each + a concatenation; two plain char pointers cannot be
    // added.
    return std::string("contingency counts ") + counts + ", AIC " + aic + ", AIC bound " + bound;
}
