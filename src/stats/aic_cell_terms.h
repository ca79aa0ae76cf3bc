#pragma once
// The constants of the AIC certificate (aic_bound.cpp) that its one-table
// and its lockstep forms (aic_finite_lanes.cpp) share: the unit roundoff,
// the η limit, and each cell's design row and norms.

#include "base/genotype_planes.h"
#include "stats/aic_kernel.h"

namespace aic_cell_terms {

inline constexpr double U = 0x1p-53;
inline constexpr double ETA_LIMIT = 700.0;
inline constexpr double DERIVATIVE_Z = 0.25;  // >= sup |η w'(η)| = 0.1599...

// The genotype code of a stored value, and its powers.
constexpr double code_power(int power, int v) {
    return power == 0 ? 1.0 : power == 1 ? decode_genotype(v) : decode_genotype(v) * decode_genotype(v);
}
inline constexpr double CODE_POWER[3][4] = {{code_power(0, 0), code_power(0, 1), code_power(0, 2), code_power(0, 3)},
                                            {code_power(1, 0), code_power(1, 1), code_power(1, 2), code_power(1, 3)},
                                            {code_power(2, 0), code_power(2, 1), code_power(2, 2), code_power(2, 3)}};

// The exponents (of g1, of g2) of design column r: 1, g1, g2, g1 g2.
inline constexpr int POWER_1[4] = {0, 1, 0, 1};
inline constexpr int POWER_2[4] = {0, 0, 1, 1};

// Per cell: |x|1 = 1 + g1 + g2 + g1 g2 = (1 + g1)(1 + g2), and x_r, x_r |x|1.
struct CellNorms {
    double x_norm[AIC_CELLS] = {};
    double x[4][AIC_CELLS] = {}, x_row[4][AIC_CELLS] = {};
    constexpr CellNorms() {
        for (int cell = 0; cell < AIC_CELLS; ++cell) {
            x_norm[cell] = (1.0 + CODE_POWER[1][cell >> 2]) * (1.0 + CODE_POWER[1][cell & 3]);
            for (int r = 0; r < 4; ++r) {
                x[r][cell] = CODE_POWER[POWER_1[r]][cell >> 2] * CODE_POWER[POWER_2[r]][cell & 3];
                x_row[r][cell] = x[r][cell] * x_norm[cell];
            }
        }
    }
};
inline constexpr CellNorms NORMS{};

}  // namespace aic_cell_terms
