#!/usr/bin/env bash
# Builds the Debian package of the program (halvora_<version>_<arch>.deb in build/) from the
# release build, building what is missing first. Install it with
#   sudo apt install ./build/halvora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target halvora halvora_icons halvora_package_doc
(cd build && cpack -G DEB)
ls -1 build/halvora_*.deb
