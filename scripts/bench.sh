#!/usr/bin/env bash
# Installs what is missing, builds an optimised tree and runs the benchmarks.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

build="$top/build-bench"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIBLI_TESTS=OFF -DQUIBLI_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# The placement benchmark measures on real photos from Debian packages.
photos="$build/face-photos"
sh "$top/tests/data/faces/fetch.sh" "$photos"
find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort | while read -r b; do
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    bench_face_PlacementBench|bench_face_PlacementFrameBench) "$b" "$photos" ;;
    *) "$b" ;;
  esac
done
