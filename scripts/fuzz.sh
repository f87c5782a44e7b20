#!/usr/bin/env bash
# Builds the OBJ reader's libFuzzer target with clang and runs it for a
# bounded time (seconds, default 120). Inputs that break the reader are left
# in build-fuzz/crashes/; add them to the table of
# tests/geometry/ObjReaderRegressionTest.cpp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build="$top/build-fuzz"

if ! command -v clang++ >/dev/null; then
  echo "libFuzzer comes with clang, which is not installed: apt-get install clang"
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUIBLI_BENCH=OFF -DQUIBLI_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_obj_reader -j"$(nproc)"

corpus="$build/obj-corpus"
mkdir -p "$corpus" "$build/crashes"
printf 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.25 0.75\nvt 1 1 0\nf 1/1 2/2 3/1 4/2\n' >"$corpus/textured-quad.obj"
printf 'v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1\r\n' >"$corpus/crlf-normals.obj"
printf '# c\nv 1e3 -2.5 .5\nv 1,5 +2 3e-2\nv 0 0 0\nf 1/1/1 2/2/2 3/3/3\nf -1 -2 -3\nf 1 2 9\n' >"$corpus/odd.obj"
cat >"$build/obj.dict" <<'DICT'
"v "
"vt "
"f "
"/"
"//"
"\x0D\x0A"
"1e"
"65536"
"-1"
"#"
DICT

cd "$build/crashes"
"$build/tests/geometry/fuzz_obj_reader" -max_total_time="$seconds" -dict="$build/obj.dict" \
  -max_len=4096 -timeout=5 -print_final_stats=1 "$corpus"
