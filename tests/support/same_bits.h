#pragma once
// Comparing doubles bit for bit: a score that must be reproduced exactly is
// the same bits, not merely equal (0.0 and -0.0 differ, and a NaN equals
// nothing under ==).

#include <cstring>

// The same bits: sign, exponent, mantissa and a NaN's sign and payload.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same bits, or both NaN whatever their sign and payload: for a value
// read back from text, where every NaN is written "nan" and read as one NaN.
inline bool same_bits_or_both_nan(double a, double b) { return same_bits(a, b) || (a != a && b != b); }
