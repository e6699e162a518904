#!/usr/bin/env bash
# CTest fixture: starts the private test server and makes the test account.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=$1; dir=$2
case "$cmd" in
  start)
    # Tests make and drop many small databases: tables in the shared tablespace and
    # a lazy log flush make that quicker; nothing here needs to survive a crash.
    TAVELMOR_MARIADB_OPTS="--innodb-file-per-table=0 --innodb-flush-log-at-trx-commit=0 ${TAVELMOR_MARIADB_OPTS:-}" \
      "$here/../../scripts/mariadb.sh" start "$dir" 0 >/dev/null
    "$here/../../scripts/mariadb.sh" client "$dir" <<'SQL'
CREATE USER IF NOT EXISTS 'tavtest'@'127.0.0.1' IDENTIFIED BY 'tavtest-pw';
CREATE USER IF NOT EXISTS 'tavtest'@'localhost' IDENTIFIED BY 'tavtest-pw';
GRANT ALL ON *.* TO 'tavtest'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL ON *.* TO 'tavtest'@'localhost' WITH GRANT OPTION;
SET GLOBAL max_connections = 500;
SQL
    echo "test server on port $(cat "$dir/port")"
    ;;
  stop)
    # Databases of tests that died are dropped with the server's data folder.
    "$here/../../scripts/mariadb.sh" stop "$dir"
    rm -rf "$dir/data"
    ;;
esac
