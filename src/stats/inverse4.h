#pragma once
// Heap-free inverse of a 4 x 4 matrix that gives the same bits as Eigen's
// dynamic-size MatrixXd::inverse(). That routine is PartialPivLU solved
// against the identity; for a 4 x 4 matrix Eigen takes its unblocked LU and
// the scalar panel of its triangular-solve kernel, so every rounding below is
// the one Eigen performs, in the same order:
//
//  - LU: in column k the pivot is the first row of largest |a(r,k)| (a
//    strictly greater value replaces the candidate, so a NaN is chosen only
//    when it is the first candidate); rows are swapped whole; the column
//    below the pivot is divided by the pivot only when the largest |a| is
//    not zero, but the rank-one update a(r,c) -= a(k,c) * a(r,k) of the
//    trailing block runs in every case.
//  - The identity is permuted by the row transpositions, then solved in place
//    with the unit lower factor (forward, by column updates) and with the
//    upper factor (backward; Eigen multiplies by the reciprocal 1 / u(i,i)
//    instead of dividing by u(i,i)).
//
// Matrices are column-major: m[c * 4 + r] is row r, column c, as in Eigen.
//
// Two different NaNs that meet in one operation give whichever the compiler
// placed first, so for inputs that already hold NaNs the copy hands over to
// Eigen itself (a fixed-capacity matrix, which runs the same Eigen code without
// touching the heap). Without NaN inputs every NaN that arises is the one
// default NaN of the processor, and the copy is exact.

#include <cmath>
#include <cstring>

#include <Eigen/Dense>

namespace epifront_inverse {

using Matrix4Capacity = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, 4, 4>;

inline void invert_4x4_through_eigen(const double in[16], double out[16]) {
    Matrix4Capacity m(4, 4);
    std::memcpy(m.data(), in, 16 * sizeof(double));
    Matrix4Capacity inv = m.inverse();
    std::memcpy(out, inv.data(), 16 * sizeof(double));
}

// The hand-written copy; exact for inputs without NaN (see above).
inline void inverse_4x4_partial_pivot_copy(const double in[16], double out[16]) {
    double lu[16];
    std::memcpy(lu, in, sizeof(lu));
    int transposition[4];
    for (int k = 0; k < 4; ++k) {
        int best = k;
        double biggest = std::fabs(lu[k * 4 + k]);
        for (int r = k + 1; r < 4; ++r) {
            const double score = std::fabs(lu[k * 4 + r]);
            if (score > biggest) {
                biggest = score;
                best = r;
            }
        }
        transposition[k] = best;
        if (biggest != 0.0) {
            if (best != k) {
                for (int c = 0; c < 4; ++c) {
                    const double t = lu[c * 4 + k];
                    lu[c * 4 + k] = lu[c * 4 + best];
                    lu[c * 4 + best] = t;
                }
            }
            const double pivot = lu[k * 4 + k];
            for (int r = k + 1; r < 4; ++r) lu[k * 4 + r] /= pivot;
        }
        for (int c = k + 1; c < 4; ++c) {
            const double factor = lu[c * 4 + k];
            for (int r = k + 1; r < 4; ++r) lu[c * 4 + r] -= factor * lu[k * 4 + r];
        }
    }

    double x[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 4; ++k) {
        const int t = transposition[k];
        if (t != k) {
            for (int c = 0; c < 4; ++c) {
                const double v = x[c * 4 + k];
                x[c * 4 + k] = x[c * 4 + t];
                x[c * 4 + t] = v;
            }
        }
    }

    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double b = x[j * 4 + i];
            for (int r = i + 1; r < 4; ++r) x[j * 4 + r] -= b * lu[i * 4 + r];
        }
    }

    for (int i = 3; i >= 0; --i) {
        const double reciprocal = 1.0 / lu[i * 4 + i];
        for (int j = 0; j < 4; ++j) {
            x[j * 4 + i] *= reciprocal;
            const double b = x[j * 4 + i];
            for (int r = 0; r < i; ++r) x[j * 4 + r] -= b * lu[i * 4 + r];
        }
    }
    std::memcpy(out, x, sizeof(x));
}

}  // namespace epifront_inverse

inline void inverse_4x4_partial_pivot(const double in[16], double out[16]) {
    for (int i = 0; i < 16; ++i) {
        if (std::isnan(in[i])) {
            epifront_inverse::invert_4x4_through_eigen(in, out);
            return;
        }
    }
    epifront_inverse::inverse_4x4_partial_pivot_copy(in, out);
}
