#!/bin/sh
# Builds the Debian package and installs it in a fresh Debian 12 root made by
# debootstrap, where it runs the installed example to its second table and
# the same run from flags. Run by hand, as root (debootstrap and chroot need
# it), with the network to Debian's archive:
#
#   ./scripts/test-deb-debian12.sh [ROOT]      (JOBS=N limits the build)
#
# ROOT (default /tmp/epifront-debian12) is made when it holds no system yet,
# and kept afterwards, so a second run skips the bootstrap.
set -e
cd "$(dirname "$0")/.."
root="${1:-/tmp/epifront-debian12}"
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"

./scripts/install-deps.sh debootstrap dpkg-dev
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DEPIFRONT_BENCH=OFF >/dev/null
cmake --build build-deb -j "${JOBS:-$(nproc)}" >/dev/null
rm -f build-deb/epifront_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
deb="$(ls build-deb/epifront_*.deb)"
echo "==> package: $deb"
dpkg-deb -f "$deb" Package Version Depends

if [ ! -x "$root/bin/sh" ]; then
  echo "==> debootstrap bookworm into $root"
  mkdir -p "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/epifront.deb"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 /bin/sh -c "$1"; }

echo "==> apt-get install ./epifront.deb in the fresh root"
in_root "dpkg -r epifront >/dev/null 2>&1 || true
         apt-get update -q >/dev/null
         DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/epifront.deb 2>&1 | grep -E '^(Setting up|E:)' | grep -v 'posix_openpt'"
in_root "dpkg -L epifront | grep -E 'bin/|man1|completions|LICENSE'"
in_root "epifront --version"

echo "==> the installed example, from its parameter file"
in_root "rm -rf /tmp/example && cp -r /usr/share/epifront/examples /tmp/example && cd /tmp/example &&
         epifront | sed -n '1,11p;/^Nondominated/,\$p'"
in_root "cat /tmp/example/results.txt"
in_root "grep -q '^The final results:' /tmp/example/results.txt"

echo "==> the same run from flags"
in_root "cd /tmp/example && epifront --infile example.csv --alpha 0.05 --out flags >/dev/null 2>&1
         cmp results.txt flags.results.txt && ls flags.*"
echo "==> the package installs and runs on a fresh Debian 12"
