#pragma once
// What a bug report needs to name the program exactly: the commit it was
// built from and the instruction sets that its scoring chose on this CPU.

#include <string>

// The commit (12 hex digits, "-modified" when the tree differed from it),
// or "unknown" for a build outside a git checkout.
std::string build_commit();

// The kernels picked at run time, e.g. "contingency counts avx512-vpopcntdq,
// AIC avx2".
std::string simd_level();
