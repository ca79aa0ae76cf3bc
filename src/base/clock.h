#pragma once
// The one clock of the program's intervals and elapsed times: monotonic, so
// that a change of the wall clock cannot stretch or shorten them.

#include <cstdint>

// Milliseconds since an arbitrary fixed moment.
int64_t monotonic_milliseconds();
