#pragma once
// The finiteness half of the AIC certificate (aic_trajectory_is_finite in
// aic_bound.h) for several count tables at once, one table per lane of a
// vector register. Where the saturated bound decides, a pair needs nothing
// more than this, and it is the bulk of the scan's work on such pairs: run in
// lockstep, eight pairs cost little more than one.
//
// Every lane takes the operations of the one-table certificate in the same
// order (aic_finite_lanes.cpp says where it takes a shorter way to the same
// answer), so each verdict is the one that aic_trajectory_is_finite(counts)
// gives; the twins differ only in the lanes and the instructions they use.

#include <cstdint>

#include "base/cpu_features.h"
#include "stats/aic_kernel.h"

// The most tables one call takes; a twin runs them four (or two) at a time.
inline constexpr int AIC_FINITE_BATCH = 8;

// finite[k] = aic_trajectory_is_finite(counts[k]) for every k < count, with
// 0 <= count <= AIC_FINITE_BATCH.
using AicFiniteBatch = void (*)(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]);

void aic_trajectories_finite(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]);

// The twins, for tests: 2 lanes (baseline x86-64), 4 (AVX2), 4 (AVX-512F).
void aic_trajectories_finite_portable(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]);
void aic_trajectories_finite_avx2(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]);
void aic_trajectories_finite_avx512(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]);
AicFiniteBatch aic_trajectories_finite_for(const CpuFeatures& features);

// exceeds[k] = aic_first_pass_exceeds(counts[k], thresholds[k]) for every
// k < count, 0 <= count <= AIC_FINITE_BATCH, and its twins.
using AicExceedsBatch = void (*)(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[], int count,
                                 bool exceeds[]);
void aic_first_pass_bounds_exceed(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[], int count,
                                  bool exceeds[]);
void aic_first_pass_bounds_exceed_portable(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[],
                                           int count, bool exceeds[]);
void aic_first_pass_bounds_exceed_avx2(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[],
                                       int count, bool exceeds[]);
void aic_first_pass_bounds_exceed_avx512(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[],
                                         int count, bool exceeds[]);
AicExceedsBatch aic_first_pass_bounds_exceed_for(const CpuFeatures& features);
