// The finiteness trajectory of the AIC certificate, one count table per
// lane: the one-table certificate (aic_bound.cpp) is the same code,
// aic_certificate.h, run in one lane, so each lane gives the verdict that
// aic_trajectory_is_finite gives its table.
//
// GCC's vector types hold the lanes (certificate_lanes.h); the twins differ
// only in the width and the instruction set. Every helper is forced inline
// into its twin and takes its vectors by reference, so no vector crosses a
// call between code built for different processors.

#include "stats/aic_finite_lanes.h"

// The helpers return vectors by value, which would change the ABI of a call
// between code built with and without AVX; none is ever called
// (certificate_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "stats/aic_certificate.h"

namespace {

// W tables at a time; the lanes past `count` repeat the first table.
template <int W>
[[gnu::always_inline]] inline void trajectories_finite(const uint32_t (*counts)[AIC_JOINT_CODES], int count,
                                                       bool finite[]) {
    using Certificate = aic_certificate::AicCertificate<W>;
    for (int first = 0; first < count; first += W) {
        const int held = count - first < W ? count - first : W;
        const uint32_t* tables[W];
        for (int l = 0; l < W; ++l) tables[l] = counts[first + (l < held ? l : 0)];
        typename Certificate::Trajectory t;
        Certificate::start(tables, t);
        const typename Certificate::M verdict = Certificate::trajectory_is_finite(t, false);
        for (int l = 0; l < held; ++l) finite[first + l] = Certificate::lane(verdict, l);
    }
}

// The same for the first pass's AIC bound against each table's threshold.
template <int W>
[[gnu::always_inline]] inline void first_pass_bounds_exceed(const uint32_t (*counts)[AIC_JOINT_CODES],
                                                            const double thresholds[], int count, bool exceeds[]) {
    using Certificate = aic_certificate::AicCertificate<W>;
    for (int first = 0; first < count; first += W) {
        const int held = count - first < W ? count - first : W;
        const uint32_t* tables[W];
        double lane_thresholds[W];
        for (int l = 0; l < W; ++l) {
            tables[l] = counts[first + (l < held ? l : 0)];
            lane_thresholds[l] = thresholds[first + (l < held ? l : 0)];
        }
        typename Certificate::Trajectory t;
        Certificate::start(tables, t);
        const typename Certificate::M verdict = Certificate::first_pass_exceeds(t, Certificate::load(lane_thresholds));
        for (int l = 0; l < held; ++l) exceeds[first + l] = Certificate::lane(verdict, l);
    }
}

}  // namespace

void aic_first_pass_bounds_exceed_portable(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[],
                                           int count, bool exceeds[]) {
    first_pass_bounds_exceed<2>(counts, thresholds, count, exceeds);
}

__attribute__((target("avx2"))) void aic_first_pass_bounds_exceed_avx2(const uint32_t (*counts)[AIC_JOINT_CODES],
                                                                        const double thresholds[], int count,
                                                                        bool exceeds[]) {
    first_pass_bounds_exceed<4>(counts, thresholds, count, exceeds);
}

__attribute__((target("avx512f"))) void aic_first_pass_bounds_exceed_avx512(
    const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[], int count, bool exceeds[]) {
    first_pass_bounds_exceed<4>(counts, thresholds, count, exceeds);
}

AicExceedsBatch aic_first_pass_bounds_exceed_for(const CpuFeatures& features) {
    if (features.avx512f) return aic_first_pass_bounds_exceed_avx512;
    if (features.avx2) return aic_first_pass_bounds_exceed_avx2;
    return aic_first_pass_bounds_exceed_portable;
}

void aic_first_pass_bounds_exceed(const uint32_t (*counts)[AIC_JOINT_CODES], const double thresholds[], int count,
                                  bool exceeds[]) {
    static const AicExceedsBatch chosen = aic_first_pass_bounds_exceed_for(cpu_features());
    chosen(counts, thresholds, count, exceeds);
}

void aic_trajectories_finite_portable(const uint32_t (*counts)[AIC_JOINT_CODES], int count, bool finite[]) {
    trajectories_finite<2>(counts, count, finite);
}

__attribute__((target("avx2"))) void aic_trajectories_finite_avx2(const uint32_t (*counts)[AIC_JOINT_CODES],
                                                                   int count, bool finite[]) {
    trajectories_finite<4>(counts, count, finite);
}

// Four lanes here too: with AVX-512's 32 registers and its masks they run
// faster than with AVX2, and faster than eight lanes to a register on
// processors that split 512-bit operations in two, where eight lanes only
// double the registers spilled and the passes run for the slowest lane.
__attribute__((target("avx512f"))) void aic_trajectories_finite_avx512(const uint32_t (*counts)[AIC_JOINT_CODES],
                                                                       int count, bool finite[]) {
    trajectories_finite<4>(counts, count, finite);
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
