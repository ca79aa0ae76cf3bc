#!/bin/sh
# Builds epifront against Open MPI in build-mpi and runs the tests that start
# it under mpirun on this machine. Their runs are compared with those of the
# plain program, which it builds first from the same sources in build/,
# configured as ./scripts/test.sh does (nothing is left to build after it).
# The tests of a hanging rank set the setting mpi_silence low, so that they
# are quick; a job waits 120 seconds by default. As root (where ip netns
# works, as in CI's container), the job across three hosts made of network
# namespaces runs too (label mpi-hosts, about a minute).
set -e
cd "$(dirname "$0")/.."
./scripts/install-mpi-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DEPIFRONT_BENCH=ON -DEPIFRONT_MPI=OFF >/dev/null
cmake --build build -j "$(nproc)" --target epifront
plain="$(pwd)/build/epifront"
cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DEPIFRONT_MPI=ON -DEPIFRONT_PLAIN_BIN="$plain"
cmake --build build-mpi -j "$(nproc)" --target epifront epifront-generate epifront-reference mpi_run_test mpi_checkpoint_test
# The tests that stop or kill a rank on purpose race the job on a busy
# machine; one that fails is run once more before the suite fails.
ctest --test-dir build-mpi --output-on-failure --no-tests=error --repeat until-pass:2 -R '^MpiRun\.'
if [ "$(id -u)" -eq 0 ]; then
  command -v ip > /dev/null || ./scripts/install-deps.sh iproute2
  ctest --test-dir build-mpi --output-on-failure --no-tests=error -L mpi-hosts
fi
