#!/bin/sh
# Installs Open MPI from Debian for the MPI build (cmake -DEPIFRONT_MPI=ON),
# with the packages every build needs. The plain build needs none of it.
set -e
exec "$(dirname "$0")/install-deps.sh" libopenmpi-dev openmpi-bin
