#!/bin/sh
# Builds epifront and runs the whole test suite; first, the include arrows
# between the source folders must all run downward.
set -e
cd "$(dirname "$0")/.."
./scripts/include-arrows.sh
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
