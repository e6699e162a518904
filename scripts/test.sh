#!/usr/bin/env bash
# Builds and runs the whole test suite; ctest starts and stops its own MariaDB.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
err="$BUILD_DIR/testdb/mysqld.err"
rm -f "$err"
if ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "$@"; then
  exit 0
fi
# A crash of the test server itself (a server fault, not ours) fails every test that
# was talking to it: run those once more on a fresh server, and say so.
if grep -qs "got signal" "$err"; then
  echo "The test server crashed during the run (kept in $err.crashed); the failed tests run again on a fresh server."
  mv "$err" "$err.crashed"
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" --rerun-failed "$@"
else
  exit 1
fi
