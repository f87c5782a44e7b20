#!/usr/bin/env bash
# Runs the GUI tests (ctest label gui) N times in a row, one at a time, and
# prints each test's failures. A developer tool for finding tests that fail
# at random; CI does not run it.
#   scripts/gui-repeat.sh N [build-dir] [extra ctest arguments...]
# The build directory defaults to build-release, as scripts/test.sh leaves it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
build=${2:-$top/build-release}
shift $(( $# < 2 ? $# : 2 ))
[ -d "$build" ] || { echo "no build tree at $build (run scripts/test.sh first)" >&2; exit 2; }
export CI=true
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
declare -A failures=()
for ((i = 1; i <= runs; i++)); do
  if (cd "$build" && ctest -L gui -j1 --output-on-failure "$@" >"$log/run$i.txt" 2>&1); then
    echo "run $i: all passed"
  else
    failed=$(sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Exception\).*/\1/p' "$log/run$i.txt")
    echo "run $i: failed: $(echo $failed)"
    for t in $failed; do failures[$t]=$(( ${failures[$t]:-0} + 1 )); done
    cp "$log/run$i.txt" "$build/gui-repeat-run$i.txt"
  fi
done
echo "== failures over $runs runs"
if [ ${#failures[@]} -eq 0 ]; then
  echo "none"
else
  for t in "${!failures[@]}"; do echo "$t: ${failures[$t]} of $runs (logs in $build/gui-repeat-run*.txt)"; done
  exit 1
fi
