#!/usr/bin/env bash
# A private MariaDB server under a folder of ours: no system service, loopback only.
#   mariadb.sh start DIR [PORT]   start (PORT 0 or absent: a free port); prints the port
#   mariadb.sh stop DIR           stop by pid
#   mariadb.sh client DIR [args]  the mariadb client as root over the socket
# Every server runs with lower_case_table_names=1, as the Windows servers the system
# was written for did. Extra server options come from TAVELMOR_MARIADB_OPTS.
set -euo pipefail

cmd=${1:?usage: mariadb.sh start|stop|client DIR [PORT]}
D=${2:?usage: mariadb.sh start|stop|client DIR [PORT]}
mkdir -p "$D"
D=$(cd "$D" && pwd)
SOCK=$D/mysqld.sock
PIDF=$D/mysqld.pid

find_server() {
  for b in mariadbd mysqld /usr/sbin/mariadbd /usr/sbin/mysqld; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return; fi
  done
  echo "mariadbd not found: install mariadb-server" >&2; exit 1
}

stop_server() {
  if [ -f "$PIDF" ]; then
    pid=$(cat "$PIDF" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$PIDF"
  fi
}

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

case "$cmd" in
  start)
    PORT=${3:-0}
    stop_server   # a stale server from a killed run goes first
    [ "$PORT" = 0 ] && PORT=$(free_port)
    SERVER=$(find_server)
    USER_OPT=""
    [ "$(id -u)" = 0 ] && USER_OPT="--user=root"
    OPTS="--no-defaults --datadir=$D/data --innodb-log-file-size=16M --innodb-buffer-pool-size=128M --lower-case-table-names=1 $USER_OPT ${TAVELMOR_MARIADB_OPTS:-}"
    # Its own temporary folder: the shared /tmp is cleaned by other programs and
    # servers, and a temporary table of an information_schema read vanishing under
    # the server fails the read (the installation's own reads too).
    mkdir -p "$D/tmp"
    if [ ! -d "$D/data/mysql" ]; then
      rm -rf "$D/data"
      mariadb-install-db $OPTS --tmpdir="$D/tmp" --auth-root-authentication-method=normal --skip-test-db \
        >"$D/install.log" 2>&1 || { cat "$D/install.log" >&2; exit 1; }
    fi
    rm -f "$SOCK"
    # The server outlives this script: it must not keep the caller's other descriptors,
    # or a lock taken around the start (flock on the benchmark lock) stays held as long
    # as the server runs.
    (
      for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
      done
      exec setsid "$SERVER" $OPTS --socket="$SOCK" --port="$PORT" --bind-address=127.0.0.1 \
        --pid-file="$PIDF" --tmpdir="$D/tmp" --log-error="$D/mysqld.err" --skip-name-resolve \
        --max-connections=500 </dev/null >/dev/null 2>&1
    ) &
    for _ in $(seq 1 300); do
      if mariadb-admin --no-defaults --socket="$SOCK" -uping --connect-timeout=1 ping >/dev/null 2>&1; then
        break
      fi
      sleep 0.1
    done
    if ! mariadb-admin --no-defaults --socket="$SOCK" -uping --connect-timeout=1 ping >/dev/null 2>&1; then
      echo "MariaDB did not start; see $D/mysqld.err" >&2
      tail -20 "$D/mysqld.err" >&2 || true
      exit 1
    fi
    echo "$PORT" >"$D/port"
    echo "$PORT"
    ;;
  stop)
    stop_server
    ;;
  client)
    shift 2
    exec mariadb --no-defaults --socket="$SOCK" -uroot "$@"
    ;;
  *)
    echo "unknown command $cmd" >&2; exit 2;;
esac
