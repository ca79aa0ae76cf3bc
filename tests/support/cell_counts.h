#pragma once
// Joint-code count tables written as their cells, for the tests of the fits
// and tests that read a pair's counts.

#include <cstdint>
#include <vector>

#include "base/genotype_planes.h"
#include "stats/aic_kernel.h"

// One cell: the genotype codes of the two loci (0..2, or 3 for a missing
// call) and its controls and cases.
struct CellCount {
    int g1, g2;
    uint32_t controls, cases;
};

// The joint-code counts of the cells, in the layout of the AIC's counts.
inline std::vector<uint32_t> joint_counts(const std::vector<CellCount>& cells) {
    std::vector<uint32_t> counts(AIC_JOINT_CODES, 0);
    for (const CellCount& c : cells) {
        const int cell = (encode_genotype(c.g1) << 2) | encode_genotype(c.g2);
        counts[cell * 2] += c.controls;
        counts[cell * 2 + 1] += c.cases;
    }
    return counts;
}
