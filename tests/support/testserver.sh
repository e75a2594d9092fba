#!/usr/bin/env bash
# Starts or stops the private MariaDB server that the server and UI tests run against.
#   testserver.sh start DIR   a fresh server in DIR on a free port of 127.0.0.1; writes DIR/server.env
#   testserver.sh stop DIR    stops it (also when a test failed)
# Never touches a system-wide server.
set -euo pipefail

cmd=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"

find_bin() {
  for b in "$@"; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return 0; fi
    for p in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      if [ -x "$p/$b" ]; then echo "$p/$b"; return 0; fi
    done
  done
  return 1
}

stop_server() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile" 2>/dev/null || true)
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case "$cmd" in
stop)
  stop_server
  exit 0
  ;;
start)
  stop_server
  mariadbd=$(find_bin mariadbd mysqld) || { echo "mariadbd not found: run scripts/setup.sh" >&2; exit 1; }
  installdb=$(find_bin mariadb-install-db mysql_install_db) || { echo "mariadb-install-db not found" >&2; exit 1; }
  client=$(find_bin mariadb mysql)
  admin=$(find_bin mariadb-admin mysqladmin)
  rm -rf "$dir/data" "$sock" "$dir/server.env"
  userarg=()
  if [ "$(id -u)" -eq 0 ]; then userarg=(--user=root); fi
  "$installdb" --no-defaults --datadir="$dir/data" "${userarg[@]}" --skip-test-db \
      --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 \
    || { cat "$dir/install.log" >&2; exit 1; }

  port=""
  for _ in $(seq 1 50); do
    p=$(( 20000 + RANDOM % 30000 ))
    if port_free "$p"; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free port found" >&2; exit 1; }

  setsid "$mariadbd" --no-defaults --datadir="$dir/data" "${userarg[@]}" \
      --port="$port" --bind-address=127.0.0.1 --socket="$sock" --pid-file="$pidfile" \
      --log-error="$dir/error.log" --skip-name-resolve \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --innodb-buffer-pool-size=128M --innodb-log-file-size=32M --max-connections=200 \
      </dev/null >/dev/null 2>&1 &

  for _ in $(seq 1 300); do
    if "$admin" --no-defaults --socket="$sock" -u"$(id -un)" ping >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  "$admin" --no-defaults --socket="$sock" -u"$(id -un)" ping >/dev/null 2>&1 \
    || { echo "test server did not start:" >&2; tail -20 "$dir/error.log" >&2; exit 1; }

  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20)
  user=halvora_test
  "$client" --no-defaults --socket="$sock" -u"$(id -un)" <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
CREATE USER '$user'@'%' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'%' WITH GRANT OPTION;
SQL
  umask 077
  cat >"$dir/server.env" <<ENV
HALVORA_TEST_HOST=127.0.0.1
HALVORA_TEST_PORT=$port
HALVORA_TEST_USER=$user
HALVORA_TEST_PASSWORD=$password
HALVORA_TEST_SOCKET=$sock
ENV
  echo "test server on 127.0.0.1:$port"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
