#!/bin/sh
# Installs what is missing, builds epifront and runs it on the bundled
# example, then shows the results file.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target epifront >/dev/null
cd examples
../build/epifront
echo
echo "==> examples/results.txt"
cat results.txt
