#!/bin/sh
# Installs clang when it is missing, then the runtime of its sanitizers and
# of libFuzzer for the clang++ that is installed (Debian's
# libclang-rt-N-dev, N its major version) when that is missing, with the
# packages every build needs; does nothing when all of them are present.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh clang
major="$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)"
if [ -z "$major" ]; then
  echo "cannot tell the major version of clang++ from: $(clang++ --version | head -n 1)" >&2
  exit 1
fi
exec ./scripts/install-deps.sh "libclang-rt-$major-dev"
