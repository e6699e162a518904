#!/usr/bin/env bash
# The benchmark server and its large database.
#   bench_server.sh load [SCALE]  start the server, make a fresh database with the
#                                 creation scripts and fill it (SCALE 1.0 = full size)
#   bench_server.sh start         start the server only (keeps the data loaded before)
#   bench_server.sh stop          stop it
#   bench_server.sh client [args] the mariadb client on the benchmark database
# Environment: BUILD_DIR (default build), BENCH_DIR (default $BUILD_DIR/bench-db),
# BENCH_PORT (default 33406), BENCH_DB (default tavelmor_bench).
# The connection for benchmark programs is written to $BENCH_DIR/connection.env
# (BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD_FILE, BENCH_DB, BENCH_SOCKET).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?usage: bench_server.sh load [SCALE] | start | stop | client [args]}
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
BIN=$BUILD_DIR/bin
BENCH_DIR=${BENCH_DIR:-$BUILD_DIR/bench-db}
BENCH_PORT=${BENCH_PORT:-33406}
BENCH_DB=${BENCH_DB:-tavelmor_bench}
export TAVELMOR_MARIADB_OPTS="--innodb-buffer-pool-size=2G --innodb-log-file-size=512M --innodb-flush-log-at-trx-commit=2 --max-allowed-packet=64M"
mkdir -p "$BENCH_DIR"
chmod 700 "$BENCH_DIR"

start() {
  "$ROOT/scripts/mariadb.sh" start "$BENCH_DIR/server" "$BENCH_PORT" >/dev/null
  if [ ! -f "$BENCH_DIR/password" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$BENCH_DIR/password")
  fi
  PW=$(cat "$BENCH_DIR/password")
  "$ROOT/scripts/mariadb.sh" client "$BENCH_DIR/server" <<SQL
CREATE USER IF NOT EXISTS 'tavbench'@'127.0.0.1' IDENTIFIED BY '$PW';
CREATE USER IF NOT EXISTS 'tavbench'@'localhost' IDENTIFIED BY '$PW';
GRANT ALL ON *.* TO 'tavbench'@'127.0.0.1';
GRANT ALL ON *.* TO 'tavbench'@'localhost';
SQL
  cat >"$BENCH_DIR/connection.env" <<ENV
BENCH_HOST=127.0.0.1
BENCH_PORT=$BENCH_PORT
BENCH_USER=tavbench
BENCH_PASSWORD_FILE=$BENCH_DIR/password
BENCH_DB=$BENCH_DB
BENCH_SOCKET=$BENCH_DIR/server/mysqld.sock
ENV
  echo "benchmark server on 127.0.0.1:$BENCH_PORT (data in $BENCH_DIR/server)"
}

case "$cmd" in
  start)
    start ;;
  stop)
    "$ROOT/scripts/mariadb.sh" stop "$BENCH_DIR/server" ;;
  client)
    shift
    exec "$ROOT/scripts/mariadb.sh" client "$BENCH_DIR/server" "$BENCH_DB" "$@" ;;
  load)
    SCALE=${2:-1.0}
    for exe in tavelmor-criar-base tavelmor-bench-generator; do
      [ -x "$BIN/$exe" ] || { echo "$BIN/$exe missing: build the targets tavelmor-criar-base and tavelmor-bench-generator" >&2; exit 1; }
    done
    start
    "$ROOT/scripts/mariadb.sh" client "$BENCH_DIR/server" -e "DROP DATABASE IF EXISTS \`$BENCH_DB\`"
    "$BIN/tavelmor-criar-base" --host 127.0.0.1 --port "$BENCH_PORT" --user tavbench \
      --password-file "$BENCH_DIR/password" --database "$BENCH_DB" --scripts "$BIN"
    "$BIN/tavelmor-bench-generator" --host 127.0.0.1 --port "$BENCH_PORT" --user tavbench \
      --password-file "$BENCH_DIR/password" --database "$BENCH_DB" --scale "$SCALE" ${BENCH_GENERATOR_OPTS:-}
    ;;
  *)
    echo "unknown command $cmd" >&2; exit 2 ;;
esac
