#pragma once
// Joint-code count tables drawn cell by cell, for the tests of what is known
// of a fit from its counts: plain null tables, strong effects, sparse tables
// of few samples, near-singular designs, one class.

#include <cstdint>

#include "common/splitmix64.h"
#include "stats/aic_kernel.h"

enum class Kind { null_table, strong, sparse, near_singular, one_class };

// A table of `n` samples: cell frequencies and per-cell case rates by kind;
// `case_share` other than 1/2 puts the case rates around it instead.
inline void draw_table(Kind kind, int n, SplitMix64& rng, uint32_t counts[AIC_JOINT_CODES], double case_share = 0.5) {
    double cell_weight[AIC_CELLS], case_rate[AIC_CELLS];
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        const bool missing = (cell >> 2) == 0 || (cell & 3) == 0;
        cell_weight[cell] = missing ? 0.02 * rng.uniform() : 0.2 + rng.uniform();
        case_rate[cell] = case_share == 0.5 ? 0.4 + 0.2 * rng.uniform() : case_share * (0.8 + 0.4 * rng.uniform());
    }
    switch (kind) {
        case Kind::null_table: break;
        case Kind::strong:
            for (double& rate : case_rate) rate = rng.below(2) ? 0.02 * rng.uniform() : 1.0 - 0.02 * rng.uniform();
            break;
        case Kind::sparse:
            for (double& weight : cell_weight) weight = rng.below(3) ? 0.0 : rng.uniform();
            cell_weight[rng.below(AIC_CELLS)] += 0.5;
            break;
        case Kind::near_singular:
            // One locus nearly constant: every cell but its code 0 row nearly empty.
            for (int cell = 0; cell < AIC_CELLS; ++cell)
                if ((cell >> 2) != 1) cell_weight[cell] *= 0.003;
            break;
        case Kind::one_class:
            for (double& rate : case_rate) rate = 0.0;
            break;
    }
    double total = 0.0;
    for (double weight : cell_weight) total += weight;
    for (int code = 0; code < AIC_JOINT_CODES; ++code) counts[code] = 0;
    for (int s = 0; s < n; ++s) {
        double pick = rng.uniform() * total;
        int cell = 0;
        while (cell < AIC_CELLS - 1 && pick >= cell_weight[cell]) pick -= cell_weight[cell++];
        counts[cell * 2 + (rng.uniform() < case_rate[cell] ? 1 : 0)] += 1;
    }
}
