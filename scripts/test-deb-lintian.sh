#!/bin/sh
# Builds the Debian package from the build folder of ./scripts/test.sh (the
# program and its manual, made there when missing) and runs lintian on it:
# any error or warning fails. The maintainer is the build's
# EPIFRONT_PACKAGE_MAINTAINER (see CMakeLists.txt).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh lintian dpkg-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target epifront epifront_manual >/dev/null
rm -f build/epifront_*.deb build/epifront-mpi_*.deb
(cd build && cpack -G DEB >/dev/null 2>&1)
deb="$(ls build/epifront_*.deb)"
# lintian notes that it runs as root, as CI does; that line is no finding.
if findings="$(lintian --fail-on error,warning "$deb" 2>&1)"; then
  echo "lintian: no error or warning on $deb"
else
  echo "$findings" | grep -v 'running with root privileges'
  exit 1
fi
