#!/usr/bin/env bash
# Builds the Debian package from a configured build tree, shows its control
# data and checks it with lintian (errors fail, warnings are listed). In CI
# (CI=true) it also installs the package with apt, starts the installed
# launcher under Xvfb from outside the source tree, and removes it again.
#
#   ./scripts/package-test.sh [build dir]     (default: build-release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build-release}" && pwd)

echo "== package"
rm -f "$build"/quibli_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quibli_*.deb)
dpkg-deb --info "$deb"

lint=$(lintian --allow-root "$deb" 2>&1 || true)
echo "$lint"
if echo "$lint" | grep -q '^E:'; then
  echo "lintian reports errors" >&2
  exit 1
fi

if [ "${CI:-}" != "true" ]; then
  echo "(not in CI: the package is not installed on this machine)"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb" >/dev/null
home=$(mktemp -d)
trap 'cd /; rm -rf "$home"; DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq quibli >/dev/null' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
cd "$home"
HOME="$home" DISPLAY="$display" XDG_DATA_HOME= /usr/bin/quibli >"$home/out.txt" 2>&1 &
app=$!
started=no
for _ in $(seq 1 300); do
  if DISPLAY="$display" xwininfo -name Quibli >/dev/null 2>&1; then started=yes; break; fi
  sleep 0.1
done
kill "$app" "$xvfb" 2>/dev/null || true
wait "$app" "$xvfb" 2>/dev/null || true
if [ "$started" != yes ]; then
  echo "the installed launcher did not open the window:" >&2
  cat "$home/out.txt" >&2
  exit 1
fi
[ -d "$home/.local/share/quibli/Documents" ] || { echo "no working folder in HOME" >&2; exit 1; }
echo "installed package starts: $(dpkg-query -W quibli)"
