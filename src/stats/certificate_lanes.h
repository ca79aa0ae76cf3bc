#pragma once
// The lanes the AIC certificate (aic_certificate.h) runs in: one count table
// per lane. One lane is a plain double with bool masks, and is the
// one-table certificate; 2, 4 or 8 lanes are GCC vector types, with masks
// of all ones or all zeros as their comparisons give them. The same
// operations on the same operands give the same bits in every lane, so a
// verdict does not depend on the width it was reached in.
//
// For the vector widths every helper returns or takes vectors, which would
// change the ABI of a call between code built with and without AVX; none is
// ever called, since all are forced inline into the function of their
// processor (aic_finite_lanes.cpp). Nothing else may take or return a vector:
// a lambda, say, can be left out of line (clang does so under the
// sanitizers), built for the baseline processor, and its vector then comes
// back garbled. Vectors are passed by reference for the same reason.

#include <cmath>
#include <cstring>

#define CERTIFICATE_INLINE [[gnu::always_inline]] static inline

// W doubles, and W masks. The typedefs sit in a struct of their own: GCC
// drops a vector_size that depends on a template argument from a typedef
// in the class that uses it.
template <int W>
struct CertificateVectors {
    typedef double V __attribute__((vector_size(8 * W)));
    typedef long M __attribute__((vector_size(8 * W)));
};

template <int W>
struct CertificateLanes {
    static constexpr int WIDTH = W;
    using V = typename CertificateVectors<W>::V;
    using M = typename CertificateVectors<W>::M;

    CERTIFICATE_INLINE V splat(double value) {
        V v = {};
        for (int l = 0; l < W; ++l) v[l] = value;
        return v;
    }
    CERTIFICATE_INLINE M mask(bool value) {
        M m = {};
        for (int l = 0; l < W; ++l) m[l] = value ? -1 : 0;
        return m;
    }
    CERTIFICATE_INLINE V load(const double lane[W]) {
        V v;
        std::memcpy(&v, lane, sizeof v);
        return v;
    }
    CERTIFICATE_INLINE double lane(const V& v, int l) { return v[l]; }
    CERTIFICATE_INLINE bool lane(const M& m, int l) { return m[l] != 0; }
    CERTIFICATE_INLINE void set_lane(V& v, int l, double value) { v[l] = value; }
    CERTIFICATE_INLINE void set_lane(M& m, int l, bool value) { m[l] = value ? -1 : 0; }
    // fabs clears the sign bit, NaN included.
    CERTIFICATE_INLINE V abs(const V& x) { return (V)((M)x & 0x7fffffffffffffffL); }
    CERTIFICATE_INLINE V max(const V& a, const V& b) { return a < b ? b : a; }  // std::max(a, b)
    CERTIFICATE_INLINE V min(const V& a, const V& b) { return b < a ? b : a; }  // std::min(a, b)
    CERTIFICATE_INLINE V select(const M& m, const V& yes, const V& no) { return m ? yes : no; }
    CERTIFICATE_INLINE M finite(const V& x) { return abs(x) < HUGE_VAL; }  // std::isfinite
    CERTIFICATE_INLINE V sqrt(const V& x) {  // correctly rounded, lane by lane
        V root;
        for (int l = 0; l < W; ++l) root[l] = std::sqrt(x[l]);
        return root;
    }
    CERTIFICATE_INLINE M and_not(const M& a, const M& b) { return a & ~b; }
    CERTIFICATE_INLINE bool any(const M& m) {
        for (int l = 0; l < W; ++l)
            if (m[l]) return true;
        return false;
    }
    CERTIFICATE_INLINE bool none(const M& m) { return !any(m); }
};

template <>
struct CertificateLanes<1> {
    static constexpr int WIDTH = 1;
    using V = double;
    using M = bool;

    CERTIFICATE_INLINE V splat(double value) { return value; }
    CERTIFICATE_INLINE M mask(bool value) { return value; }
    CERTIFICATE_INLINE V load(const double lane[1]) { return lane[0]; }
    CERTIFICATE_INLINE double lane(const V& v, int) { return v; }
    CERTIFICATE_INLINE bool lane(const M& m, int) { return m; }
    CERTIFICATE_INLINE void set_lane(V& v, int, double value) { v = value; }
    CERTIFICATE_INLINE void set_lane(M& m, int, bool value) { m = value; }
    CERTIFICATE_INLINE V abs(const V& x) { return std::fabs(x); }
    CERTIFICATE_INLINE V max(const V& a, const V& b) { return a < b ? b : a; }
    CERTIFICATE_INLINE V min(const V& a, const V& b) { return b < a ? b : a; }
    CERTIFICATE_INLINE V select(const M& m, const V& yes, const V& no) { return m ? yes : no; }
    CERTIFICATE_INLINE M finite(const V& x) { return std::fabs(x) < HUGE_VAL; }
    CERTIFICATE_INLINE V sqrt(const V& x) { return std::sqrt(x); }
    CERTIFICATE_INLINE M and_not(const M& a, const M& b) { return a && !b; }
    CERTIFICATE_INLINE bool any(const M& m) { return m; }
    CERTIFICATE_INLINE bool none(const M& m) { return !m; }
};

using OneLane = CertificateLanes<1>;
