#!/usr/bin/env bash
# A private MariaDB server in a folder of its own, on 127.0.0.1 only. Used by the tests (a
# fresh server per run) and by the run command's sandbox (kept between runs).
#
#   private-mariadb.sh start DIR [PORT|auto] [--fresh]
#       starts mariadbd with its data in DIR/data (initialised when missing, or always with
#       --fresh), creates the user halvora_test (tests) or the one named by $PRIVATE_DB_USER
#       with a generated password on first initialisation, and writes DIR/server.env (0600)
#   private-mariadb.sh stop DIR
#   private-mariadb.sh running DIR     exit status 0 when the server answers
# Never touches a system-wide server.
set -euo pipefail

cmd=${1:?start, stop or running}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sock="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
me=$(id -un)

find_bin() {
  for b in "$@"; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return 0; fi
    for p in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      if [ -x "$p/$b" ]; then echo "$p/$b"; return 0; fi
    done
  done
  return 1
}

admin=$(find_bin mariadb-admin mysqladmin || true)

answers() { [ -n "$admin" ] && "$admin" --no-defaults --socket="$sock" -u"$me" ping >/dev/null 2>&1; }

stop_server() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile" 2>/dev/null || true)
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
      # A server that a test stopped (SIGSTOP) shuts down only once it runs again.
      kill -CONT "$pid" 2>/dev/null || true
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case "$cmd" in
stop)
  stop_server
  ;;
running)
  answers
  ;;
start)
  port=${3:-auto}
  fresh=${4:-}
  stop_server
  mariadbd=$(find_bin mariadbd mysqld) || { echo "mariadbd not found: run scripts/setup.sh" >&2; exit 1; }
  installdb=$(find_bin mariadb-install-db mysql_install_db) || { echo "mariadb-install-db not found" >&2; exit 1; }
  client=$(find_bin mariadb mysql)
  userarg=()
  if [ "$(id -u)" -eq 0 ]; then userarg=(--user=root); fi

  initialise=no
  if [ "$fresh" = "--fresh" ] || [ ! -d "$dir/data/mysql" ]; then
    rm -rf "$dir/data" "$dir/server.env"
    initialise=yes
    "$installdb" --no-defaults --datadir="$dir/data" "${userarg[@]}" --skip-test-db \
        --auth-root-authentication-method=socket >"$dir/install.log" 2>&1 \
      || { cat "$dir/install.log" >&2; exit 1; }
  fi
  rm -f "$sock"

  if [ "$port" = "auto" ]; then
    port=""
    for _ in $(seq 1 50); do
      p=$(( 20000 + RANDOM % 30000 ))
      if port_free "$p"; then port=$p; break; fi
    done
    [ -n "$port" ] || { echo "no free port found" >&2; exit 1; }
  elif ! port_free "$port"; then
    echo "port $port on 127.0.0.1 is taken by another program" >&2
    exit 1
  fi

  setsid "$mariadbd" --no-defaults --datadir="$dir/data" "${userarg[@]}" \
      --port="$port" --bind-address=127.0.0.1 --socket="$sock" --pid-file="$pidfile" \
      --log-error="$dir/error.log" --skip-name-resolve \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --innodb-buffer-pool-size=256M --innodb-log-file-size=64M --max-connections=200 \
      </dev/null >/dev/null 2>&1 &

  for _ in $(seq 1 600); do answers && break; sleep 0.1; done
  answers || { echo "the server did not start:" >&2; tail -20 "$dir/error.log" >&2; exit 1; }

  user=${PRIVATE_DB_USER:-halvora_test}
  if [ "$initialise" = yes ]; then
    password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=' | head -c 20)
    "$client" --no-defaults --socket="$sock" -u"$me" <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
CREATE USER '$user'@'%' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'%' WITH GRANT OPTION;
SQL
    printf '%s\n' "$password" >"$dir/password"
    chmod 600 "$dir/password"
  fi
  password=$(cat "$dir/password")
  ( umask 077
    cat >"$dir/server.env" <<ENV
HALVORA_TEST_HOST=127.0.0.1
HALVORA_TEST_PORT=$port
HALVORA_TEST_USER=$user
HALVORA_TEST_PASSWORD=$password
HALVORA_TEST_SOCKET=$sock
ENV
  )
  echo "private MariaDB on 127.0.0.1:$port (data in $dir)"
  ;;
*)
  echo "usage: $0 start DIR [PORT|auto] [--fresh] | stop DIR | running DIR" >&2
  exit 2
  ;;
esac
