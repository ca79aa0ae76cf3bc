#!/bin/sh
# Builds epifront and its whole test suite with AddressSanitizer (leak
# checking included), UndefinedBehaviorSanitizer and the assertions in
# build-asan, with clang, whose checks of pointer arithmetic are the
# stricter, and runs the suite there. Every report aborts the process that
# makes it, so a test cannot pass over one, also when the report comes from
# the program that an end-to-end test starts.
set -e
cd "$(dirname "$0")/.."
./scripts/install-clang.sh
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DEPIFRONT_SANITIZE=ON -DEPIFRONT_BENCH=OFF
cmake --build build-asan -j "$(nproc)"
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
LSAN_OPTIONS=suppressions="$(pwd)/tests/lsan-htslib.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$(nproc)"
