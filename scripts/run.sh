#!/usr/bin/env bash
# The run command: installs what is missing, builds the program, starts the sandbox MariaDB
# with its demo database (unless a server is named: scripts/run.sh HOST[:PORT]) and starts the
# program. Without a display it runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh --target halvora

if [ $# -eq 0 ]; then
  bash scripts/sandbox.sh start
  trap 'bash scripts/sandbox.sh stop' EXIT
  dir=${HALVORA_SANDBOX_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/halvora/sandbox}
  echo "Sandbox: 127.0.0.1:${HALVORA_SANDBOX_PORT:-3307}, user halvora, password in $dir/password, database halvora_demo"
else
  echo "Connect to $1 from the login dialog."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under xvfb-run (the window is not visible on this machine)."
  xvfb-run -a -s "-screen 0 1600x1000x24" ./build/halvora
else
  ./build/halvora
fi
