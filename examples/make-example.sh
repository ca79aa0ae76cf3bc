#!/bin/sh
# Regenerates examples/example.csv: 100 loci, 2,000 samples, a few missing
# calls, and an XOR-like interaction planted on rs18 and rs64 (columns 17
# and 63), each of which alone carries no signal.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target epifront-generate >/dev/null
build/epifront-generate --loci 100 --samples 2000 --seed 11 --missing 0.005 --planted 17,63 --effect 0.1 > examples/example.csv
