#!/usr/bin/env bash
# Builds and runs the whole test suite; ctest starts and stops its own MariaDB.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "$@"
