#pragma once
// The inverse of a 4 x 4 matrix (column-major) by cofactors, for one matrix
// (double) or for several in the lanes of a vector type: short dependency
// chains and a single division. The AIC bound takes it for its own passes,
// where any inverse serves whose residual it then checks; the fit itself
// inverts by partial pivoting (inverse4.h).
//
// `det` is the determinant, and `m` is the inverse where the determinant is
// a positive finite number; elsewhere `m` holds whatever the formulas give.
// Vectors are passed by reference, so that no vector crosses a call between
// code built for different processors.

template <typename T>
[[gnu::always_inline]] inline void cofactor_inverse_4x4(const T a[16], T m[16], T& det) {
    const T s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2];
    const T s2 = a[0] * a[7] - a[4] * a[3], s3 = a[1] * a[6] - a[5] * a[2];
    const T s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    const T c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11];
    const T c3 = a[9] * a[14] - a[13] * a[10], c2 = a[8] * a[15] - a[12] * a[11];
    const T c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    const T k = 1.0 / det;
    m[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    m[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    m[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    m[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    m[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    m[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    m[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    m[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    m[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    m[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    m[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    m[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    m[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    m[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    m[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    m[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
}
