#!/bin/sh
# Builds epifront and runs the whole test suite; first, the include arrows
# between the source folders must all run downward. The tests and the
# benchmarks are turned on by name, as a build/ configured for the README's
# install has them off, and a suite found empty fails.
set -e
cd "$(dirname "$0")/.."
./scripts/include-arrows.sh
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DEPIFRONT_BENCH=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"
