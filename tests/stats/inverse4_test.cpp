// The heap-free 4 x 4 inverse against Eigen's dynamic-size MatrixXd::inverse(),
// bit for bit (memcmp, so NaN signs and payloads count), over families of
// matrices that the regression meets and the corners that it may meet.
//
// EPIFRONT_INVERSE_ROUNDS (optional) multiplies the number of matrices for a
// longer run by hand; the default keeps the test to a few seconds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <Eigen/Dense>

#include "common/splitmix64.h"
#include "stats/inverse4.h"

namespace {

using Rng = SplitMix64;

double from_bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// X'WX as the regression accumulates it: design rows (1, g1, g2, g1*g2) with
// codes 0..3, weights (1-p)*p, every element summed by itself.
void design_matrix(Rng& rng, double m[16]) {
    const int n = 1 + rng.below(40);
    const int skew = rng.below(4);  // some samples lean to one code: near-singular
    std::fill(m, m + 16, 0.0);
    for (int s = 0; s < n; ++s) {
        int g1 = rng.below(4), g2 = rng.below(4);
        if (skew == 1) g1 = rng.below(8) == 0 ? g1 : 0;
        if (skew == 2) g2 = g1;
        const double x[4] = {1.0, double(g1), double(g2), double(g1 * g2)};
        const double p = rng.below(8) == 0 ? 0.5 : rng.uniform();
        const double w = (1.0 - p) * p;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[c * 4 + r] = (x[r] * w) * x[c] + m[c * 4 + r];
    }
}

double wide_magnitude(Rng& rng) {
    const double sign = rng.below(2) ? -1.0 : 1.0;
    return sign * std::ldexp(0.5 + rng.uniform(), rng.below(2100) - 1075);
}

double special_value(Rng& rng) {
    switch (rng.below(12)) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return -std::numeric_limits<double>::quiet_NaN();
        case 2: return from_bits(0x7FF8000000000000ull | (rng.next() & 0x0007FFFFFFFFFFFFull));
        case 3: return from_bits(0xFFF8000000000000ull | (rng.next() & 0x0007FFFFFFFFFFFFull));
        case 4: return std::numeric_limits<double>::infinity();
        case 5: return -std::numeric_limits<double>::infinity();
        case 6: return 0.0;
        case 7: return -0.0;
        case 8: return std::numeric_limits<double>::denorm_min() * (1 + rng.below(1000));
        case 9: return std::numeric_limits<double>::max() * (rng.below(2) ? -1.0 : 1.0);
        case 10: return std::numeric_limits<double>::min();
        default: return 1e154 * (rng.uniform() - 0.5);
    }
}

// One matrix of the given family.
void make_matrix(Rng& rng, int family, double m[16]) {
    switch (family) {
        case 0:  // the regression's own matrices
            design_matrix(rng, m);
            break;
        case 1:  // dense, well scaled
            for (int i = 0; i < 16; ++i) m[i] = rng.uniform() * 2.0 - 1.0;
            break;
        case 2:  // every magnitude from subnormal to near overflow
            for (int i = 0; i < 16; ++i) m[i] = wide_magnitude(rng);
            break;
        case 3:  // small integers: ties between pivot candidates, exact zeros
            for (int i = 0; i < 16; ++i) m[i] = double(rng.below(5) - 2);
            break;
        case 4: {  // exactly singular: a zero row or column, or a repeated column
            design_matrix(rng, m);
            const int k = rng.below(4), mode = rng.below(3);
            for (int i = 0; i < 4; ++i) {
                if (mode == 0) m[k * 4 + i] = 0.0;
                if (mode == 1) m[i * 4 + k] = 0.0;
                if (mode == 2) m[k * 4 + i] = m[((k + 1) & 3) * 4 + i];
            }
            break;
        }
        case 5: {  // ill-conditioned: a column that almost repeats another
            for (int i = 0; i < 16; ++i) m[i] = rng.uniform();
            const int a = rng.below(4), b = (a + 1 + rng.below(3)) & 3;
            const double eps = std::ldexp(1.0, -20 - rng.below(34));
            for (int i = 0; i < 4; ++i) m[b * 4 + i] = m[a * 4 + i] * (1.0 + eps * (rng.uniform() - 0.5));
            break;
        }
        case 6:  // the regression's matrices scaled far up or down
        {
            design_matrix(rng, m);
            const double scale = std::ldexp(1.0, rng.below(2000) - 1000);
            for (int i = 0; i < 16; ++i) m[i] *= scale;
            break;
        }
        default: {  // special values sprinkled into any of the above
            make_matrix(rng, rng.below(7), m);
            const int count = 1 + rng.below(4);
            for (int i = 0; i < count; ++i) m[rng.below(16)] = special_value(rng);
            break;
        }
    }
}

constexpr int FAMILY_COUNT = 8;

long rounds_factor() {
    const char* text = std::getenv("EPIFRONT_INVERSE_ROUNDS");
    const long factor = text ? std::atol(text) : 1;
    return factor > 0 ? factor : 1;
}

std::string describe(const double m[16]) {
    std::string text;
    char buffer[64];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            std::snprintf(buffer, sizeof buffer, "%a ", m[c * 4 + r]);
            text += buffer;
        }
        text += "\n";
    }
    return text;
}

TEST(Inverse4, SameBitsAsMatrixXdInverseOverEveryFamily) {
    const long per_family = 500000 * rounds_factor();
    long checked = 0;
    for (int family = 0; family < FAMILY_COUNT; ++family) {
        Rng rng{0x1234567ull + static_cast<uint64_t>(family) * 0x9E3779B97F4A7C15ull};
        long mismatches = 0;
        for (long i = 0; i < per_family; ++i) {
            double m[16], mine[16];
            make_matrix(rng, family, m);
            Eigen::MatrixXd dynamic(4, 4);
            std::memcpy(dynamic.data(), m, sizeof m);
            const Eigen::MatrixXd expected = dynamic.inverse();
            inverse_4x4_partial_pivot(m, mine);
            ++checked;
            if (std::memcmp(mine, expected.data(), sizeof mine) != 0) {
                if (++mismatches <= 3)
                    ADD_FAILURE() << "family " << family << " matrix\n"
                                  << describe(m) << "expected\n"
                                  << describe(expected.data()) << "got\n"
                                  << describe(mine);
            }
        }
        EXPECT_EQ(mismatches, 0) << "family " << family;
    }
    RecordProperty("matrices", std::to_string(checked));
}

// The worked cases whose inverse is known independently, so that the copy is
// not only self-consistent with Eigen but right.
TEST(Inverse4, KnownInversesAndSingularOutcomes) {
    // diag(2, 4, 8, 0.5) inverts to diag(0.5, 0.25, 0.125, 2) exactly.
    const double diagonal[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0.5};
    double inv[16];
    inverse_4x4_partial_pivot(diagonal, inv);
    const double expected[16] = {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, 0, 0, 0, 2};
    EXPECT_EQ(std::memcmp(inv, expected, sizeof inv), 0) << describe(inv);

    // A permutation matrix: pivoting must swap rows, the inverse is the transpose.
    const double perm[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    inverse_4x4_partial_pivot(perm, inv);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(inv[c * 4 + r], perm[r * 4 + c]) << r << "," << c;

    // The all-zero matrix (n = 0): no pivot is divided; the backward solve
    // multiplies by 1/0 = inf, so the last diagonal entry is 1 * inf and
    // every other entry meets inf * 0 = NaN.
    const double zero[16] = {};
    inverse_4x4_partial_pivot(zero, inv);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(std::isnan(inv[i])) << i;
    EXPECT_EQ(inv[15], std::numeric_limits<double>::infinity());
}

}  // namespace
