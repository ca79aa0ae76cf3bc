#!/bin/sh
# Builds epifront, its oracle and the tests whose code runs threads (the
# ctest label "threaded": the scan's workers, the VCF reader's, the
# checkpoint keeper, the live line, an MPI rank's local share, the program
# on several threads) with ThreadSanitizer in build-tsan, with clang, and
# runs them there. A report ends the process that makes it with a failing
# status, so a test cannot pass over one, also when it comes from the
# program that an end-to-end test starts.
set -e
cd "$(dirname "$0")/.."
./scripts/install-clang.sh
cmake -S . -B build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DEPIFRONT_THREAD_SANITIZE=ON -DEPIFRONT_BENCH=OFF
cmake --build build-tsan -j "$(nproc)" --target threaded_tests
# The two oracle comparisons are left out here: they run the program on
# several threads over a few dozen data sets, three minutes under the
# sanitizer on two cores, where the other tests of the label already run the
# scan's workers and the program on several threads; their value is in the
# data sets, which the plain and the AddressSanitizer suites run.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan -L threaded -E '^Differential\.' --output-on-failure --no-tests=error -j "$(nproc)"
