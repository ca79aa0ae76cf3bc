#!/bin/sh
# By hand: the MPI job across three hosts made of network namespaces
# (tests/run/mpi/mpi_hosts_test.sh), which cuts a host's link, kills a rank
# and stops one, and checks that each ends the job in bounded time and
# resumes to the results of one process. Needs root (ip netns) and iproute2,
# which it installs when missing; builds build-mpi as ./scripts/test-mpi.sh
# does. Every namespace and process it makes is removed at its end.
set -e
cd "$(dirname "$0")/.."
command -v ip > /dev/null || ./scripts/install-deps.sh iproute2
./scripts/install-mpi-deps.sh
cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DEPIFRONT_MPI=ON
cmake --build build-mpi -j "$(nproc)" --target epifront epifront-generate
exec ctest --test-dir build-mpi --output-on-failure --no-tests=error -L mpi-hosts
