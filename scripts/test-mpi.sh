#!/bin/sh
# Builds epifront against Open MPI in build-mpi and runs the tests that start
# it under mpirun on this machine. Their runs are compared with those of the
# plain program, which it builds first from the same sources in build/,
# configured as ./scripts/test.sh does (nothing is left to build after it).
# A rank is given up after 10 seconds of silence here, so that the test of a
# hanging rank is quick; a default build waits 120.
set -e
cd "$(dirname "$0")/.."
./scripts/install-mpi-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DEPIFRONT_BENCH=ON -DEPIFRONT_MPI=OFF >/dev/null
cmake --build build -j "$(nproc)" --target epifront
plain="$(pwd)/build/epifront"
cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DEPIFRONT_MPI=ON -DEPIFRONT_MPI_SILENCE_SECONDS=10 \
  -DEPIFRONT_PLAIN_BIN="$plain"
cmake --build build-mpi -j "$(nproc)" --target epifront epifront-generate epifront-reference mpi_run_test mpi_checkpoint_test
# The tests that stop or kill a rank on purpose race the job on a busy
# machine; one that fails is run once more before the suite fails.
ctest --test-dir build-mpi --output-on-failure --no-tests=error --repeat until-pass:2 -R '^MpiRun\.'
