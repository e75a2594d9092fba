#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test (a private MariaDB
# is started for the server and UI tests and stopped at the end), then installs the program into
# a temporary folder, starts it there and builds its Debian package. Then the checking build
# (build-asan/: Debug with AddressSanitizer and UndefinedBehaviorSanitizer) runs the unit, UI
# and server tests again; any sanitizer report fails the test that caused it. Arguments go to
# both ctest runs (e.g. -R sqlwindow). HALVORA_SANITIZE_TESTS=0 leaves the checking build out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" "$@")
# The installed program starts, and the Debian package builds (HALVORA_INSTALL_CHECK=0 leaves
# that out).
if [ "${HALVORA_INSTALL_CHECK:-1}" = 1 ]; then
  bash scripts/check-install.sh
fi

if [ "${HALVORA_SANITIZE_TESTS:-1}" = 1 ]; then
  bash scripts/build.sh --sanitize
  (cd build-asan && ctest --output-on-failure -j "$(nproc)" "$@")
fi
