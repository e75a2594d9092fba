#!/usr/bin/env bash
# The run command's sandbox: a private MariaDB under the user's data folder on 127.0.0.1:3307
# with the user "halvora" (its generated password in a 0600 file beside the data) and the
# demo database halvora_demo.
#   sandbox.sh start | stop | info
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${HALVORA_SANDBOX_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/halvora/sandbox}
port=${HALVORA_SANDBOX_PORT:-3307}
mkdir -p "$dir"
chmod 700 "$dir"

case "${1:-start}" in
start)
  if bash "$here/private-mariadb.sh" running "$dir"; then
    echo "sandbox already running ($dir)"
  else
    PRIVATE_DB_USER=halvora bash "$here/private-mariadb.sh" start "$dir" "$port"
  fi
  if [ ! -f "$dir/demo.loaded" ]; then
    client=$(command -v mariadb || command -v mysql)
    "$client" --no-defaults --socket="$dir/mysqld.sock" -u"$(id -un)" <"$here/sandbox/demo.sql"
    # A small JPEG picture for the BLOB column.
    img=$(mktemp --suffix=.jpg)
    convert -size 96x64 gradient:'#1e5a96'-'#f0f5ff' -quality 85 "$img" 2>/dev/null \
      || printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9' >"$img"
    hex=$(od -An -v -tx1 "$img" | tr -d ' \n')
    rm -f "$img"
    "$client" --no-defaults --socket="$dir/mysqld.sock" -u"$(id -un)" halvora_demo \
      -e "UPDATE employees SET photo = X'$hex' WHERE emp_id IN (1, 3)"
    touch "$dir/demo.loaded"
  fi
  # A login history entry for the sandbox, so that the login dialog opens filled in and a
  # newcomer only presses Connect. The password goes in as its plain Base64, the form older
  # histories hold; the program rewrites it protected at the first successful login. A history
  # that has a recent login, or a login section of its own, is left alone.
  home=${HALVORA_HOME:-${XDG_CONFIG_HOME:-$HOME/.config}/halvora}
  history="$home/db/dblogin.ini"
  if ! grep -qiE '^[[:space:]]*recent_login[[:space:]]*=[[:space:]]*[^[:space:]]' "$history" 2>/dev/null \
     && ! grep -qiE '^[[:space:]]*\[login\]' "$history" 2>/dev/null; then
    [ -d "$home" ] || mkdir -p -m 700 "$home"
    [ -d "$home/db" ] || mkdir -m 700 "$home/db"
    chmod 700 "$home/db"
    entry="halvora,$(printf '%s' "$(cat "$dir/password")" | base64 -w0),127.0.0.1,$port,halvora_demo"
    ( umask 077
      { [ -s "$history" ] && [ -n "$(tail -c1 "$history")" ] && echo
        printf '[login]\nitem_Count=1\nitem_1=%s\nrecent_login=%s\n' "$entry" "$entry"
      } >>"$history" )
    chmod 600 "$history"
    echo "login history entry written ($history)"
  fi
  ;;
stop)
  bash "$here/private-mariadb.sh" stop "$dir"
  ;;
info)
  cat "$dir/server.env"
  ;;
*)
  echo "usage: $0 start|stop|info" >&2
  exit 2
  ;;
esac
