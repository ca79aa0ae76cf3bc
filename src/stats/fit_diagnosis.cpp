#include "stats/fit_diagnosis.h"

#include <array>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

using Row = std::array<int64_t, 4>;

struct Cell {
    int g1, g2;
    bool controls, cases;
};

std::vector<Cell> occurring_cells(const uint32_t counts[AIC_JOINT_CODES]) {
    std::vector<Cell> cells;
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        const bool controls = counts[cell * 2] > 0, cases = counts[cell * 2 + 1] > 0;
        if (controls || cases)
            cells.push_back(Cell{decode_genotype(cell >> 2), decode_genotype(cell & 3), controls, cases});
    }
    return cells;
}

Row design_row(const Cell& cell, int columns) {
    Row row = {1, cell.g1, cell.g2, columns == 4 ? int64_t{cell.g1} * cell.g2 : 0};
    return row;
}

// Rank of integer rows by fraction-free elimination; entries stay small
// (design entries are at most 9, and there are at most 4 columns).
int rank_of(std::vector<Row> rows, int columns) {
    int rank = 0;
    for (int c = 0; c < columns && rank < static_cast<int>(rows.size()); ++c) {
        int pivot = rank;
        while (pivot < static_cast<int>(rows.size()) && rows[pivot][c] == 0) ++pivot;
        if (pivot == static_cast<int>(rows.size())) continue;
        std::swap(rows[rank], rows[pivot]);
        for (size_t r = static_cast<size_t>(rank) + 1; r < rows.size(); ++r) {
            const int64_t a = rows[rank][c], b = rows[r][c];
            if (b == 0) continue;
            int64_t g = 0;
            for (int k = 0; k < columns; ++k) {
                rows[r][k] = rows[r][k] * a - rows[rank][k] * b;
                g = std::gcd(g, std::llabs(rows[r][k]));
            }
            if (g > 1)
                for (int k = 0; k < columns; ++k) rows[r][k] /= g;
        }
        ++rank;
    }
    return rank;
}

int64_t det3(const Row& a, const Row& b, const Row& c, int i, int j, int k) {
    return a[i] * (b[j] * c[k] - b[k] * c[j]) - a[j] * (b[i] * c[k] - b[k] * c[i]) +
           a[k] * (b[i] * c[j] - b[j] * c[i]);
}

// A vector orthogonal to three rows in `columns` (3 or 4) dimensions, by
// cofactors; zero when the rows are dependent.
Row orthogonal(const Row& a, const Row& b, const Row& c, int columns) {
    if (columns == 3) return Row{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0};
    return Row{det3(a, b, c, 1, 2, 3), -det3(a, b, c, 0, 2, 3), det3(a, b, c, 0, 1, 3), -det3(a, b, c, 0, 1, 2)};
}

// Separation: a nonzero direction d with (2y - 1) x·d >= 0 for every sample.
// With a full-rank design the cone of such d is pointed, so it holds a
// nonzero vector exactly when it has an extreme ray, and every extreme ray
// lies on columns - 1 independent constraints held at equality: each such
// set of constraints is tried, in both directions of its orthogonal line.
bool separated(const std::vector<Cell>& cells, int columns) {
    // A cell with both classes holds d to x.d = 0: when such cells alone
    // have full rank, only d = 0 is left, which is the common case.
    std::vector<Row> mixed;
    for (const Cell& cell : cells)
        if (cell.cases && cell.controls) mixed.push_back(design_row(cell, columns));
    if (rank_of(mixed, columns) == columns) return false;
    std::vector<Row> constraints;
    for (const Cell& cell : cells) {
        const Row x = design_row(cell, columns);
        if (cell.cases) constraints.push_back(x);
        if (cell.controls) constraints.push_back(Row{-x[0], -x[1], -x[2], -x[3]});
    }
    const size_t n = constraints.size();
    const auto feasible = [&](const Row& d, int64_t sign) {
        for (const Row& a : constraints) {
            int64_t dot = 0;
            for (int k = 0; k < columns; ++k) dot += a[k] * d[k];
            if (sign * dot < 0) return false;
        }
        return true;
    };
    const auto try_direction = [&](const Row& d) {
        bool zero = true;
        for (int k = 0; k < columns; ++k) zero = zero && d[k] == 0;
        return !zero && (feasible(d, 1) || feasible(d, -1));
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (columns == 3) {
                if (try_direction(orthogonal(constraints[i], constraints[j], Row{}, 3))) return true;
                continue;
            }
            for (size_t k = j + 1; k < n; ++k)
                if (try_direction(orthogonal(constraints[i], constraints[j], constraints[k], 4))) return true;
        }
    return false;
}

// Whether the genotype at one locus is a function of that at the other.
bool determines(const std::vector<Cell>& cells, bool first_determines_second) {
    int seen[4] = {-1, -1, -1, -1};
    for (const Cell& cell : cells) {
        const int from = first_determines_second ? cell.g1 : cell.g2;
        const int to = first_determines_second ? cell.g2 : cell.g1;
        if (seen[from] >= 0 && seen[from] != to) return false;
        seen[from] = to;
    }
    return true;
}

DesignFault diagnose(const uint32_t counts[AIC_JOINT_CODES], int columns) {
    const std::vector<Cell> cells = occurring_cells(counts);
    std::vector<Row> rows;
    for (const Cell& cell : cells) rows.push_back(design_row(cell, columns));
    if (rank_of(rows, columns) < columns) {
        bool first_constant = true, second_constant = true;
        for (const Cell& cell : cells) {
            first_constant = first_constant && cell.g1 == cells.front().g1;
            second_constant = second_constant && cell.g2 == cells.front().g2;
        }
        if (cells.empty() || first_constant || second_constant) return DesignFault::constant_locus;
        if (determines(cells, true) || determines(cells, false)) return DesignFault::locus_determines;
        return DesignFault::too_few_genotypes;
    }
    return separated(cells, columns) ? DesignFault::separation : DesignFault::none;
}

}  // namespace

DesignFault diagnose_design(const uint32_t counts[AIC_JOINT_CODES]) { return diagnose(counts, 4); }

DesignFault diagnose_main_effects_design(const uint32_t counts[AIC_JOINT_CODES]) { return diagnose(counts, 3); }
