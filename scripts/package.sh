#!/usr/bin/env bash
# Builds the Debian packages tarvo and tarvo-dev into build-package/ and checks them
# with lintian (no errors allowed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --package
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DTARVO_TESTS=OFF -DTARVO_BENCH=OFF >/dev/null
cmake --build build-package -j"$jobs"
(cd build-package && rm -f ./*.deb && cpack -G DEB >/dev/null)
ls build-package/*.deb
lintian --fail-on error build-package/*.deb
