#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once with
# AddressSanitizer and UndefinedBehaviorSanitizer, once optimised as the
# program ships. The gui tests start their own Xvfb. The upload tests, which
# drive the one worker thread, run a third time under ThreadSanitizer. Extra arguments go to
# ctest (for example -L images, or -LE gui).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

# The include graph first: a knot between the files of avatar/, face/ or
# manipulators/, or the viewer or the manipulators using face/, fails fast.
"$top/scripts/check-includes.sh"

# GTK and Mesa keep process-lifetime allocations that LeakSanitizer would
# report at exit; memory errors and undefined behaviour still stop a test.
# Set before the build too: test discovery runs each test program.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

run_config() {
  local build=$1
  shift 1
  local flags=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  echo "== $(basename "$build")"
  cmake -S "$top" -B "$build" -DQUIBLI_BENCH=OFF "${flags[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)"
  (cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")
}

run_config "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUIBLI_SANITIZE=ON -- "$@"
run_config "$top/build-release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBLI_SANITIZE=OFF -- "$@"

# Only the upload test program is built here: the rest of the program has no
# second thread, and a whole third build would double the time CI takes.
echo "== build-tsan"
cmake -S "$top" -B "$top/build-tsan" -DQUIBLI_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DQUIBLI_TSAN=ON >/dev/null
cmake --build "$top/build-tsan" -j"$(nproc)" --target upload_tests
(cd "$top/build-tsan" && ctest --output-on-failure -j"$(nproc)" -L upload -LE gui "$@")

# The Debian package of the optimised build: built and checked everywhere,
# installed and started only in CI. Skipped when only some tests were asked for.
if [ $# -eq 0 ]; then
  "$top/scripts/package-test.sh" "$top/build-release"
fi
