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
# was talking to it; a test that depends on timing (the X clipboard under a loaded
# machine) can also fail once. Either way the failed tests run once more, on a fresh
# server, and the run says which ones needed it: a test that fails twice fails the run.
failed=$(sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
if grep -qs "got signal" "$err"; then
  echo "The test server crashed during the run (kept in $err.crashed)."
  mv "$err" "$err.crashed"
fi
echo "Failed on the first run: ${failed:-?}; running them once more."
if ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" --rerun-failed "$@"; then
  echo
  echo "Passed on the second run (each needs a look): ${failed:-?}"
else
  twice=$(sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
  echo
  echo "Needed the second run: ${failed:-?}"
  echo "Failed twice: ${twice:-?}"
  exit 1
fi
