#!/bin/sh
# Installs the Debian packages that epifront needs to build and test, and
# does nothing when they are all present. Packages given as arguments are
# wanted as well (scripts/install-clang.sh asks for clang and its runtime).
set -e
PACKAGES="g++ cmake make libeigen3-dev libgsl-dev libgtest-dev libbenchmark-dev libhts-dev man-db groff-base $*"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
