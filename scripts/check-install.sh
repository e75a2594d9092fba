#!/usr/bin/env bash
# The installation check that the test command runs after the tests: installs the release build
# into a temporary prefix, starts the installed program offscreen until its main window is up
# (halvora --check-start, with an empty user folder) and quits, then builds the Debian package
# and lists its contents and dependencies, and has lintian check it.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install build --prefix "$work/prefix" >/dev/null
echo "== installed program (prefix $work/prefix)"
if ldd "$work/prefix/bin/halvora" | grep 'not found'; then
  echo "the installed program misses libraries" >&2
  exit 1
fi
if ! out=$(HALVORA_HOME="$work/home" QT_QPA_PLATFORM=offscreen timeout 60 \
             "$work/prefix/bin/halvora" --check-start 2>"$work/stderr"); then
  echo "$out"; cat "$work/stderr" >&2
  echo "the installed program did not start" >&2
  exit 1
fi
echo "$out"
if ! grep -qF "data folder $work/prefix/share/halvora" <<<"$out"; then
  echo "the installed program did not read its data folder from the prefix" >&2
  exit 1
fi

echo "== Debian package"
bash scripts/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; exit 1; }
deb=$(ls -t build/halvora_*.deb | head -1)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
dpkg-deb --contents "$deb" | awk '{print $6}'

# Debian's policy checker: any error fails the check (warnings are listed).
echo "== lintian"
if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb"
else
  echo "lintian is not installed: the policy check is left out"
fi
