#include "stats/aic_finite_lanes.h"

#include "stats/aic_bound.h"

// Placeholder: the one-table certificate lane by lane, until the lockstep
// twins are in.
namespace {
void one_by_one(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    for (int k = 0; k < count; ++k) finite[k] = aic_trajectory_is_finite(counts[k]);
}
}  // namespace

void aic_trajectories_finite_portable(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    one_by_one(counts, count, finite);
}
void aic_trajectories_finite_avx2(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    one_by_one(counts, count, finite);
}
void aic_trajectories_finite_avx512(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    one_by_one(counts, count, finite);
}

AicFiniteBatch aic_trajectories_finite_for(const CpuFeatures& features) {
    if (features.avx512f) return aic_trajectories_finite_avx512;
    if (features.avx2) return aic_trajectories_finite_avx2;
    return aic_trajectories_finite_portable;
}

void aic_trajectories_finite(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    static const AicFiniteBatch chosen = aic_trajectories_finite_for(cpu_features());
    chosen(counts, count, finite);
}
