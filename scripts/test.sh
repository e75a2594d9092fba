#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test (a private MariaDB
# is started for the server and UI tests and stopped at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
