#!/usr/bin/env bash
# Puts each known fault into a scratch copy of the tree, one at a time,
# builds the test program that claims the behaviour and runs its tests,
# which must go red; then takes the fault out again. A developer tool, not
# part of CI: it shows that the tests see what they claim.
#
#   tests/faults/run.sh                 every *.patch beside this script
#   tests/faults/run.sh a.patch b.patch only these
#
# Each patch starts with three lines, then the diff:
#   Fault: what is broken
#   Target: the build target(s) holding the tests, separated by blanks
#   Test: a ctest -R expression choosing the tests that must go red
# The scratch copy is made from the working tree (tracked and new files),
# built in Release with ccache when it is there, and removed at the end
# unless KEEP_SCRATCH=1.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if [ $# -gt 0 ]; then patches=("$@"); else patches=("$here"/*.patch); fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quibli-faults.XXXXXX")
cleanup() { [ "${KEEP_SCRATCH:-0}" = 1 ] && echo "scratch kept: $scratch" || rm -rf "$scratch"; }
trap cleanup EXIT
src="$scratch/src"
build="$scratch/build"
mkdir -p "$src"
(cd "$top" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$src"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$scratch"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIBLI_BENCH=OFF "${launcher[@]}" >"$scratch/configure.log" 2>&1 ||
  { echo "configure failed, see $scratch/configure.log"; KEEP_SCRATCH=1; exit 2; }

field() { sed -n "s/^$1: //p;/^diff /q" "$2" | head -1; }
build_targets() { cmake --build "$build" -j"$(nproc)" --target $1 >"$scratch/build.log" 2>&1; }
run_tests() { (cd "$build" && ctest -R "$1" --timeout 120 >"$scratch/ctest.log" 2>&1); }

# Without any fault every chosen test must pass, or red would prove nothing.
status=0
for p in "${patches[@]}"; do
  targets=$(field Target "$p"); tests=$(field Test "$p")
  if ! build_targets "$targets" || ! run_tests "$tests"; then
    echo "BASELINE NOT GREEN  $(basename "$p"): $tests"; tail -20 "$scratch/ctest.log" "$scratch/build.log"
    exit 2
  fi
done
echo "baseline green"

for p in "${patches[@]}"; do
  name=$(basename "$p" .patch)
  targets=$(field Target "$p"); tests=$(field Test "$p")
  if ! (cd "$src" && git apply "$p"); then
    echo "DOES NOT APPLY      $name"; status=1; continue
  fi
  if ! build_targets "$targets"; then
    echo "DOES NOT BUILD      $name"; tail -20 "$scratch/build.log"; status=1
  elif run_tests "$tests"; then
    echo "MISSED              $name: $(field Fault "$p")"; status=1
  else
    # ctest's closing list names each red test once.
    summary=$(grep -E '^[[:space:]]*[0-9]+ - .*\(' "$scratch/ctest.log")
    echo "caught ($(grep -c . <<<"$summary") red)   $name: $(field Fault "$p")"
    sed 's/^[[:space:]]*/      /' <<<"$summary"
  fi
  (cd "$src" && git apply -R "$p") || { echo "cannot take $name out again"; exit 2; }
done
# Leave the scratch build unbroken for a rerun with KEEP_SCRATCH.
exit $status
