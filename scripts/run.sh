#!/usr/bin/env bash
# Installs what is missing, builds Quibli and runs it in a prepared working
# directory (run/) holding Resources/, Models/ and Documents/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DQUIBLI_TESTS=OFF -DQUIBLI_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target quibli pixdown

work="$top/run"
mkdir -p "$work/Documents"
ln -sfn "$top/Resources" "$work/Resources"
ln -sfn "$top/Models" "$work/Models"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available, so Quibli's window cannot open here."
  echo "Run it on a virtual display instead:"
  echo "  xvfb-run -s '-screen 0 1024x768x24' $top/scripts/run.sh"
  exit 1
fi

cd "$work"
exec "$top/build/bin/quibli" "$@"
