// Logistic-regression AIC by IRLS, computed through per-pass tables.
//
// The regression's per-sample values within a pass depend only on the
// sample's joint code (two genotype codes and the class): with x = (1, g1, g2,
// g1*g2) and the coefficients θ of the pass,
//   η = x3*θ3 + (x2*θ2 + (x1*θ1 + (x0*θ0 + 0.0)))
//   p = exp(η) / (exp(η) + 1),  w = (1 - p) * p,  z = (w*η + y) - p,
// so a pass evaluates them once per cell (the 16 pairs of codes) and reduces
// every sum over the samples to a sum of table entries in sample order, which
// has exactly the roundings of the per-sample loop (aic_kernel.h). A pass
// that starts from θ = 0, the first one, needs no sample loop at all: its
// sums are exact and follow from the counts of the joint codes.
//
// Pairs are fitted four at a time in lockstep, since a sum over the samples
// is one long chain of dependent additions; a pair that has converged hands
// its slot to the next pair of the batch, and its deviance sum waits until
// four of them can run side by side.
//
// X'WX has 16 sums (x_r*w)*x_c, but only 12 distinct term sequences, which
// with the 4 sums x_r*z of X'z fill the kernel's 16 lanes:
//  - (0,c) and (c,0): (1*w)*x_c and (x_c*w)*1 are both the single rounding
//    of w*x_c;
//  - (1,2) and (2,1): with codes 0..3, (g1*w)*g2 and (g2*w)*g1 can differ
//    only for the codes 2 and 3, and doubling is exact at every magnitude
//    (w <= 1/4 cannot overflow), so both are 2*round(3*w); factors 0 and 1
//    are exact too;
//  - (1,3), (3,1), (2,3), (3,2) really differ (for the codes 3 and 3,
//    round(round(3w)*9) is not always round(round(9w)*3)), so each has a lane.
// The sums of identical term sequences are identical, so the matrix handed
// to the inverse is the one the 16 separate sums give.
//
// Complete cases (AicMissing::drop): the samples with a missing code keep
// their joint codes, but every table entry of their cells is +0.0, and their
// counts are zeroed before anything reads them. Each sum starts at +0.0, and
// in round-to-nearest a sum that starts at +0.0 is never -0.0 (x + y is -0.0
// only when both are -0.0), so adding +0.0 leaves every partial sum as it
// was, bit for bit, also when it is infinite or NaN: the sums are those of
// the called samples alone, in sample order, which is the fit on them.

#include "stats/aic_score.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "stats/aic_kernel.h"
#include "stats/aic_pass.h"
#include "stats/fit_diagnosis.h"
#include "stats/inverse4.h"

namespace {

constexpr int THETA_SIZE = AIC_THETA_SIZE;
constexpr double DEVIANCE_FACTOR = -2.0;

// One pair being fitted.
struct Fit {
    alignas(32) double table[AIC_JOINT_CODES * AIC_LANES];
    double p[AIC_CELLS];  // probabilities of the latest pass, per cell
    double theta[THETA_SIZE];
    double coefficient_sum;
    double change;
    int passes;
    uint32_t cells;    // cells that take part in the fit
    uint32_t dropped;  // cells that occur but are left out (their entries are +0.0)
    uint32_t counts[AIC_JOINT_CODES];
    int buffer;      // joint-code buffer in use
    int index;       // position in the caller's arrays
};

// The per-sample values of a pass (η = x·θ, p, the weight w = (1 - p) * p,
// the working response z, and the terms of XᵀWX and Xᵀz), once per cell
// instead of once per sample. Cells with the same η share one exp.
void fill_pass_table(Fit& fit) {
    double seen_eta[AIC_CELLS], seen_p[AIC_CELLS];
    int seen = 0;
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        if (!(fit.cells & (uint32_t{1} << cell))) continue;
        double x[THETA_SIZE];
        aic_cell_design(cell, x);
        const double eta = aic_cell_eta(x, fit.theta);
        int match = 0;
        while (match < seen && !(seen_eta[match] == eta)) ++match;
        if (match == seen) {
            seen_eta[seen] = eta;
            seen_p[seen++] = std::exp(eta) / (std::exp(eta) + 1);
        }
        const double p = seen_p[match];
        const double w = (1 - p) * p;
        fit.p[cell] = p;
        for (int y = 0; y < 2; ++y) {
            const double z = (w * eta + static_cast<double>(y)) - p;
            double* row = fit.table + (cell * 2 + y) * AIC_LANES;
            row[XTWX_00] = (x[0] * w) * x[0];
            row[XTWX_01] = (x[0] * w) * x[1];
            row[XTWX_02] = (x[0] * w) * x[2];
            row[XTWX_03] = (x[0] * w) * x[3];
            row[XTWX_11] = (x[1] * w) * x[1];
            row[XTWX_12] = (x[1] * w) * x[2];
            row[XTWX_13] = (x[1] * w) * x[3];
            row[XTWX_22] = (x[2] * w) * x[2];
            row[XTWX_23] = (x[2] * w) * x[3];
            row[XTWX_31] = (x[3] * w) * x[1];
            row[XTWX_32] = (x[3] * w) * x[2];
            row[XTWX_33] = (x[3] * w) * x[3];
            row[XTZ_0] = x[0] * z;
            row[XTZ_1] = x[1] * z;
            row[XTZ_2] = x[2] * z;
            row[XTZ_3] = x[3] * z;
        }
    }
}

// The first pass (from θ = 0) needs no sample loop; it also sets the cells'
// probabilities, 1/2, for the deviance.
bool closed_form_first_pass(Fit& fit, double* sums) {
    if (!aic_first_pass_sums(fit.counts, fit.theta, sums)) return false;
    for (int cell = 0; cell < AIC_CELLS; ++cell)
        if (fit.cells & (uint32_t{1} << cell)) fit.p[cell] = 0.5;
    return true;
}

// The end of a pass, from its sums of XᵀWX and Xᵀz over the samples: the
// inverse of XᵀWX, the new θ = (XᵀWX)⁻¹ Xᵀz, the sum of |θ| and its change
// from the previous pass, which decides whether the fit goes on.
void finish_pass(Fit& fit, const double* sums) {
    const double previous_sum = fit.coefficient_sum;
    aic_newton_step(sums, fit.theta);
    fit.coefficient_sum = aic_coefficient_sum(fit.theta);
    fit.change = std::fabs(fit.coefficient_sum - previous_sum);
    fit.passes += 1;
}

bool fit_goes_on(const Fit& fit) { return fit.change > AIC_CONVERGENCE_THRESHOLD && fit.passes < AIC_PASS_LIMIT; }

// Table rows of zeros for the cells that are left out, written once per fit:
// the passes never write them.
void zero_dropped_rows(Fit& fit) {
    for (int cell = 0; cell < AIC_CELLS; ++cell)
        if (fit.dropped & (uint32_t{1} << cell))
            for (int y = 0; y < 2; ++y)
                for (int l = 0; l < AIC_LANES; ++l) fit.table[(cell * 2 + y) * AIC_LANES + l] = 0.0;
}

// The deviance terms ln(d) * (-2.0), with d = |1 - y - p|, for every joint
// code, from the probabilities of the last pass; +0.0 for the cells that are
// left out.
void fill_deviance_table(const Fit& fit, double* table) {
    for (int cell = 0; cell < AIC_CELLS; ++cell) {
        if (fit.dropped & (uint32_t{1} << cell)) table[cell * 2] = table[cell * 2 + 1] = 0.0;
        if (!(fit.cells & (uint32_t{1} << cell))) continue;
        for (int y = 0; y < 2; ++y) {
            const double d = std::fabs(static_cast<double>(1 - y) - fit.p[cell]);
            table[cell * 2 + y] = std::log(d) * DEVIANCE_FACTOR;
        }
    }
}

struct PendingDeviance {
    double table[AIC_JOINT_CODES];
    int buffer;
    int index;
};

// Per-thread joint-code buffers: one per fit in progress and one per fit
// whose deviance sum is still pending.
constexpr int BUFFER_COUNT = 2 * AIC_MAX_SLOTS;

// Every pair's AIC into `out`, and into `endings`, when given, how its fit
// ended.
void fit_pairs(const GenotypeData& data, const Combination* pairs, int count, double* out, AicMissing missing,
               AicFitOutcome* endings) {
    if (count <= 0) return;
    const int n = data.sample_count;
    const size_t stride = static_cast<size_t>(aic_code_buffer_size(n));
    thread_local std::vector<uint8_t> code_storage;
    if (code_storage.size() < BUFFER_COUNT * stride + 1) code_storage.resize(BUFFER_COUNT * stride + 1);
    uint8_t* const storage = code_storage.data();
    auto buffer_codes = [&](int buffer) { return storage + static_cast<size_t>(buffer) * stride; };

    int free_buffers[BUFFER_COUNT];
    int free_count = BUFFER_COUNT;
    for (int b = 0; b < BUFFER_COUNT; ++b) free_buffers[b] = BUFFER_COUNT - 1 - b;

    Fit fits[AIC_MAX_SLOTS];
    int active[AIC_MAX_SLOTS];
    int active_count = 0;
    PendingDeviance pending[AIC_MAX_SLOTS];
    int pending_count = 0;
    int next = 0;

    auto start = [&](Fit& fit) {
        fit.index = next++;
        fit.buffer = free_buffers[--free_count];
        fit.cells = aic_build_joint_codes(data, pairs[fit.index], buffer_codes(fit.buffer), fit.counts);
        fit.dropped = 0;
        if (missing == AicMissing::drop) {
            const uint32_t occurring = fit.cells;
            fit.cells = aic_complete_case_counts(fit.counts);
            fit.dropped = occurring & ~fit.cells;
            zero_dropped_rows(fit);
        }
        for (double& t : fit.theta) t = 0.0;
        fit.change = 1.0;
        fit.coefficient_sum = 0.0;
        fit.passes = 0;
    };
    auto flush_pending = [&]() {
        const uint8_t* codes[AIC_MAX_SLOTS];
        const double* tables[AIC_MAX_SLOTS];
        double deviance[AIC_MAX_SLOTS];
        for (int k = 0; k < pending_count; ++k) {
            codes[k] = buffer_codes(pending[k].buffer);
            tables[k] = pending[k].table;
        }
        aic_code_sums(pending_count, codes, tables, n, deviance);
        for (int k = 0; k < pending_count; ++k) {
            out[pending[k].index] = static_cast<double>(2 * THETA_SIZE) + deviance[k];
            free_buffers[free_count++] = pending[k].buffer;
        }
        pending_count = 0;
    };

    auto retire = [&](Fit& fit) {
        PendingDeviance& done = pending[pending_count++];
        fill_deviance_table(fit, done.table);
        if (endings) {
            endings[fit.index].passes = fit.passes;
            endings[fit.index].converged = !(fit.change > AIC_CONVERGENCE_THRESHOLD) && fit.change == fit.change;
            endings[fit.index].fault = diagnose_design(fit.counts);
        }
        done.buffer = fit.buffer;
        done.index = fit.index;
        if (pending_count == AIC_MAX_SLOTS) flush_pending();
    };
    // Runs the passes that need no sample loop, so that every slot that goes
    // to the kernel has work for it; false when the slot is left empty.
    auto settle = [&](Fit& fit) {
        double sums[AIC_LANES];
        while (closed_form_first_pass(fit, sums)) {
            finish_pass(fit, sums);
            if (fit_goes_on(fit)) continue;
            retire(fit);
            if (next >= count) return false;
            start(fit);
        }
        return true;
    };

    while (active_count < AIC_MAX_SLOTS && next < count) {
        start(fits[active_count]);
        active[active_count] = active_count;
        ++active_count;
    }
    for (;;) {
        int settled = 0;
        for (int k = 0; k < active_count; ++k)
            if (settle(fits[active[k]])) active[settled++] = active[k];
        active_count = settled;
        if (active_count == 0) break;

        const uint8_t* codes[AIC_MAX_SLOTS];
        const double* tables[AIC_MAX_SLOTS];
        double sums[AIC_MAX_SLOTS][AIC_LANES];
        for (int k = 0; k < active_count; ++k) {
            Fit& fit = fits[active[k]];
            fill_pass_table(fit);
            codes[k] = buffer_codes(fit.buffer);
            tables[k] = fit.table;
        }
        aic_pass_sums(active_count, codes, tables, n, sums);
        int still_active = 0;
        for (int k = 0; k < active_count; ++k) {
            Fit& fit = fits[active[k]];
            finish_pass(fit, sums[k]);
            if (!fit_goes_on(fit)) {
                retire(fit);
                if (next >= count) continue;
                start(fit);
            }
            active[still_active++] = active[k];
        }
        active_count = still_active;
    }
    if (pending_count > 0) flush_pending();
}

}  // namespace

void aic_scores(const GenotypeData& data, const Combination* pairs, int count, double* out, AicMissing missing) {
    fit_pairs(data, pairs, count, out, missing, nullptr);
}

void aic_scores_with_endings(const GenotypeData& data, const Combination* pairs, int count, double* out,
                             AicFitOutcome* endings, AicMissing missing) {
    fit_pairs(data, pairs, count, out, missing, endings);
    for (int k = 0; k < count; ++k) endings[k].aic = out[k];
}

AicFitOutcome aic_fit_outcome(const GenotypeData& data, Combination pair, AicMissing missing) {
    AicFitOutcome outcome;
    fit_pairs(data, &pair, 1, &outcome.aic, missing, &outcome);
    return outcome;
}

double aic_score(const GenotypeData& data, Combination pair, AicMissing missing) {
    double result;
    aic_scores(data, &pair, 1, &result, missing);
    return result;
}

bool aic_first_pass_sums(const uint32_t counts[AIC_JOINT_CODES], const double theta[AIC_THETA_SIZE],
                         double sums[AIC_LANES]) {
    // There every η is +0.0 (x*0 is a zero and +0.0 + ±0.0 = +0.0), p = 1/2,
    // w = 1/4 and z = y - 1/2, so every term (x_r/4)*x_c and x_r*(±1/2) is a
    // multiple of 1/4 below 21 in magnitude: each partial sum of at most 2^31
    // of them is a multiple of 1/4 below 2^36, exact in a double, and the
    // sequential sums are the exact sums, which integer arithmetic gives. A
    // sum starts at +0.0, and additions in round-to-nearest never turn it into
    // -0.0, so a zero sum is +0.0 as well.
    for (int r = 0; r < THETA_SIZE; ++r)
        if (theta[r] != 0.0) return false;
    if (std::exp(0.0) / (std::exp(0.0) + 1) != 0.5) return false;
    // Integer moments: sum over the samples of g1^i g2^j (i, j <= 2) and of
    // g1^i g2^j (2y - 1) (i, j <= 1), through the rows of the first locus;
    // x_r x_c is g1^(i_r + i_c) g2^(j_r + j_c) with (i, j) = (0,0), (1,0),
    // (0,1), (1,1) for the columns 1, g1, g2, g1 g2.
    int64_t rows[4][3] = {}, signed_rows[4][2] = {};
    for (int v1 = 0; v1 < 4; ++v1)
        for (int v2 = 0; v2 < 4; ++v2) {
            const int64_t controls = counts[(v1 * 4 + v2) * 2], cases = counts[(v1 * 4 + v2) * 2 + 1];
            const int64_t g2 = decode_genotype(v2);
            rows[v1][0] += controls + cases;
            rows[v1][1] += (controls + cases) * g2;
            rows[v1][2] += (controls + cases) * g2 * g2;
            signed_rows[v1][0] += cases - controls;
            signed_rows[v1][1] += (cases - controls) * g2;
        }
    int64_t moment[3][3] = {}, signed_moment[2][2] = {};
    for (int v1 = 0; v1 < 4; ++v1) {
        const int64_t g1 = decode_genotype(v1);
        const int64_t power[3] = {1, g1, g1 * g1};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) moment[i][j] += power[i] * rows[v1][j];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) signed_moment[i][j] += power[i] * signed_rows[v1][j];
    }
    constexpr int I[THETA_SIZE] = {0, 1, 0, 1}, J[THETA_SIZE] = {0, 0, 1, 1};
    int64_t xx[THETA_SIZE][THETA_SIZE];  // sum of x_r * x_c
    int64_t xy[THETA_SIZE];              // sum of x_r * (2y - 1)
    for (int r = 0; r < THETA_SIZE; ++r) {
        for (int c = 0; c < THETA_SIZE; ++c) xx[r][c] = moment[I[r] + I[c]][J[r] + J[c]];
        xy[r] = signed_moment[I[r]][J[r]];
    }
    const auto quarter = [&](int r, int c) { return static_cast<double>(xx[r][c]) * 0.25; };
    sums[XTWX_00] = quarter(0, 0);
    sums[XTWX_01] = quarter(0, 1);
    sums[XTWX_02] = quarter(0, 2);
    sums[XTWX_03] = quarter(0, 3);
    sums[XTWX_11] = quarter(1, 1);
    sums[XTWX_12] = quarter(1, 2);
    sums[XTWX_13] = quarter(1, 3);
    sums[XTWX_22] = quarter(2, 2);
    sums[XTWX_23] = quarter(2, 3);
    sums[XTWX_31] = quarter(3, 1);
    sums[XTWX_32] = quarter(3, 2);
    sums[XTWX_33] = quarter(3, 3);
    for (int r = 0; r < THETA_SIZE; ++r) sums[XTZ_0 + r] = static_cast<double>(xy[r]) * 0.5;
    return true;
}

void aic_newton_step(const double sums[AIC_LANES], double theta[AIC_THETA_SIZE]) {
    double xtwx[16], inverse[16];
    aic_pass_matrix(sums, xtwx);
    inverse_4x4_partial_pivot(xtwx, inverse);
    aic_theta_from_inverse(inverse, sums + XTZ_0, theta);
}
