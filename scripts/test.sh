#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test (a private MariaDB
# is started for the server and UI tests and stopped at the end). Then the checking build
# (build-asan/: Debug with AddressSanitizer and UndefinedBehaviorSanitizer) runs the unit, UI
# and server tests again; any sanitizer report fails the test that caused it. Arguments go to
# both ctest runs (e.g. -R sqlwindow). HALVORA_SANITIZE_TESTS=0 leaves the checking build out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" "$@")

if [ "${HALVORA_SANITIZE_TESTS:-1}" = 1 ]; then
  bash scripts/build.sh --sanitize
  (cd build-asan && ctest --output-on-failure -j "$(nproc)" "$@")
fi
