#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs.
# Safe to run again: packages already present are skipped, and the package lists are
# refreshed at most once per run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git file
  qt6-base-dev qt6-qpa-plugins libqt6svg6 qt6-translations-l10n
  libqscintilla2-qt6-dev
  libmariadb-dev libsodium-dev libsimpleini-dev libicu-dev libxlsxwriter-dev libzip-dev
  mariadb-server mariadb-client
  xvfb xauth imagemagick xsltproc unzip
  php-cli php-mysql
  fonts-nanum fonts-dejavu-core breeze-icon-theme
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
