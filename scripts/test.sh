#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole test suite
# (the PostgreSQL tests start a private server of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
scripts/build.sh -DTARVO_WERROR=$werror
jobs=$(nproc 2>/dev/null || echo 2)
cd build
ctest --output-on-failure -j"$jobs"
