#!/usr/bin/env bash
# Starts the main program on a private local MariaDB of its own.
#   TAVELMOR_RUN_DIR (default ~/.local/share/tavelmor-run): server data and settings
#   TAVELMOR_RUN_PORT (default 33306)
#   TAVELMOR_KEEP_DB=1 leaves the server running when the program ends
# The server this script starts is stopped again when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
BIN=$(cd "$BUILD_DIR/bin" && pwd)
RUN=${TAVELMOR_RUN_DIR:-$HOME/.local/share/tavelmor-run}
PORT=${TAVELMOR_RUN_PORT:-33306}
mkdir -p "$RUN/home"
chmod 700 "$RUN"

scripts/mariadb.sh start "$RUN/mariadb" "$PORT" >/dev/null
echo "MariaDB on 127.0.0.1:$PORT (data in $RUN/mariadb)"
stop_db() {
  if [ "${TAVELMOR_KEEP_DB:-0}" = 1 ]; then
    echo "MariaDB left running; stop it with: scripts/mariadb.sh stop $RUN/mariadb"
  else
    scripts/mariadb.sh stop "$RUN/mariadb" && echo "MariaDB stopped."
  fi
}
trap stop_db EXIT

# The program's account, with a password made on first run and kept owner-only.
if [ ! -f "$RUN/db-password" ]; then
  (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$RUN/db-password")
fi
PW=$(cat "$RUN/db-password")
scripts/mariadb.sh client "$RUN/mariadb" <<SQL
CREATE USER IF NOT EXISTS 'tavelmor'@'127.0.0.1' IDENTIFIED BY '$PW';
CREATE USER IF NOT EXISTS 'tavelmor'@'localhost' IDENTIFIED BY '$PW';
GRANT ALL ON *.* TO 'tavelmor'@'127.0.0.1';
GRANT ALL ON *.* TO 'tavelmor'@'localhost';
SQL

export TAVELMOR_HOME=$RUN/home
# The database is made (first run) or brought up to date by the creator's own code.
"$BIN/tavelmor-criar-base" --host 127.0.0.1 --port "$PORT" --user tavelmor \
  --password-file "$RUN/db-password" --database tavelmor --ini "$TAVELMOR_HOME/Zodi.ini"

echo "Settings and the program's files in $TAVELMOR_HOME"
# Not exec: the server is stopped when the program ends.
rc=0
if [ -x "$BIN/dezaduroruv" ]; then
  "$BIN/dezaduroruv" || rc=$?
else
  "$BIN/dorvimex" || rc=$?
fi
exit $rc
