#!/usr/bin/env bash
# Measures what Quibli costs at rest: starts the program on a private virtual
# display in a fresh working directory, leaves it alone for 10 seconds after
# start, then reports the processor time it uses over the next 10 seconds as
# a share of one core. Goal: under 1 %.
# Usage: scripts/idle-cpu.sh [path to the quibli binary]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-"$top/build/bin/quibli"}
[ -x "$binary" ] || { echo "no program at $binary; build the quibli target first" >&2; exit 1; }
# The program starts in a scratch folder: a relative path must not change.
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ln -s "$top/Resources" "$work/Resources"
ln -s "$top/Models" "$work/Models"
mkdir "$work/Documents"

# Xvfb picks a free display and writes its number to the descriptor.
exec 3> >(cat > "$work/display")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

(cd "$work" && DISPLAY="$display" exec "$binary" >"$work/out.txt" 2>&1) &
app_pid=$!

ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
sleep 10
before=$(ticks)
sleep 10
after=$(ticks)
kill -0 "$app_pid" 2>/dev/null || { echo "quibli ended early:"; cat "$work/out.txt"; exit 1; }
awk -v a="$after" -v b="$before" -v hz="$hz" 'BEGIN {
  share = 100 * (a - b) / hz / 10
  printf "quibli at rest, 10 s to 20 s after start: %.2f %% of one core, goal < 1 %%%s\n", share, share < 1 ? "" : "  GOAL NOT MET"
}'
