#pragma once
// The per-sample work of the logistic-regression AIC, reduced to table sums.
//
// Within one IRLS pass every per-sample quantity is a function of the
// sample's joint code: the two genotype codes (0..3 each, the missing code
// included) and the class label. A pair's samples are therefore turned once
// into one byte each, and a pass becomes, for each of its chains, the
// sequential sum over the samples of one table entry per sample. The sums run
// in sample order with one rounding per sample, exactly as the per-sample
// formulas accumulate them, so the bits are the same.

#include <cstdint>

#include "base/cpu_features.h"
#include "data/genotype_data.h"
#include "stats/contingency_table.h"

// Joint code of a sample: (v1 << 3) | (v2 << 1) | y, where v is the stored
// 2-bit value (code + 1) & 3 of each locus and y the class bit. The genotype
// part (v1 << 2) | v2 is the "cell" 0..15.
inline constexpr int AIC_JOINT_CODES = 32;
inline constexpr int AIC_CELLS = 16;

// Doubles per joint code in a pass table: one per independent chain. The 16
// sums of X'WX have only 12 distinct term sequences (see aic_score.cpp), and
// the 4 sums of X'z make 16.
inline constexpr int AIC_LANES = 16;

// Most pairs a pass kernel sums side by side.
inline constexpr int AIC_MAX_SLOTS = 4;

// Bytes of a joint-code buffer for `sample_count` samples: whole words of 64
// samples, since codes are written a plane word at a time.
inline int aic_code_buffer_size(int sample_count) { return ((sample_count + 63) / 64) * 64; }

// Each operation below comes in a portable and an AVX2 version, chosen once
// by the processor through its `_for` selector (base/cpu_features.h); they
// give the same results. The versions are named for the tests that compare
// them, and the AVX2 ones may be called only when aic_avx2_usable().
inline bool aic_avx2_usable(const CpuFeatures& cpu) { return cpu.avx2 && cpu.popcnt; }
inline bool aic_avx2_available() { return aic_avx2_usable(cpu_features()); }

// Writes the joint code of every sample of the pair to `codes` (at least
// aic_code_buffer_size bytes; the bytes past the last sample are padding),
// counts the samples of each joint code into counts[AIC_JOINT_CODES] and
// returns the set of cells that occur, bit c for cell c.
uint32_t aic_build_joint_codes(const GenotypeData& data, Combination pair, uint8_t* codes, uint32_t* counts);
uint32_t aic_build_joint_codes_portable(const GenotypeData& data, Combination pair, uint8_t* codes,
                                        uint32_t* counts);
uint32_t aic_build_joint_codes_avx2(const GenotypeData& data, Combination pair, uint8_t* codes, uint32_t* counts);
using AicJointCodeBuilder = uint32_t (*)(const GenotypeData&, Combination, uint8_t*, uint32_t*);
AicJointCodeBuilder aic_build_joint_codes_for(const CpuFeatures& cpu);

// The cells with a missing code at either locus (stored value 0): cells 0..3
// and 0, 4, 8, 12. The other 9 are the cells of the contingency table.
inline constexpr uint32_t AIC_MISSING_CELLS = 0x111Fu;

// Complete-case counts: zeroes the counts of every joint code whose cell has
// a missing code and returns the set of cells that still occur.
inline uint32_t aic_complete_case_counts(uint32_t* counts) {
    uint32_t cells = 0;
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        if (AIC_MISSING_CELLS & (uint32_t{1} << cell)) counts[cell * 2] = counts[cell * 2 + 1] = 0;
        if (counts[cell * 2] + counts[cell * 2 + 1] > 0) cells |= uint32_t{1} << cell;
    }
    return cells;
}

// For k < slot_count: sums[k][l] = sequential sum over s < sample_count, from
// 0.0, of tables[k][codes[k][s] * AIC_LANES + l]. Every lane is its own chain,
// so each sum has exactly the roundings of a per-sample loop. Tables must be
// 16-byte aligned.
void aic_pass_sums(int slot_count, const uint8_t* const* codes, const double* const* tables,
                   int sample_count, double (*sums)[AIC_LANES]);
void aic_pass_sums_portable(int slot_count, const uint8_t* const* codes, const double* const* tables,
                            int sample_count, double (*sums)[AIC_LANES]);
void aic_pass_sums_avx2(int slot_count, const uint8_t* const* codes, const double* const* tables,
                        int sample_count, double (*sums)[AIC_LANES]);
using AicPassSums = void (*)(int, const uint8_t* const*, const double* const*, int, double (*)[AIC_LANES]);
AicPassSums aic_pass_sums_for(const CpuFeatures& cpu);

// For k < count: out[k] = sequential sum over s, from 0.0, of
// tables[k][codes[k][s]] (tables of AIC_JOINT_CODES doubles): the deviance.
void aic_code_sums(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                   double* out);
void aic_code_sums_portable(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                            double* out);
void aic_code_sums_avx2(int count, const uint8_t* const* codes, const double* const* tables, int sample_count,
                        double* out);
using AicCodeSums = void (*)(int, const uint8_t* const*, const double* const*, int, double*);
AicCodeSums aic_code_sums_for(const CpuFeatures& cpu);
