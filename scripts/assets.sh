#!/usr/bin/env bash
# Builds the asset generators and either renders the review sheets or makes
# the assets again.
#
#   ./scripts/assets.sh sheets [dir]   contact sheets of all skins and of the
#                                      catalogue as figures (default dir:
#                                      tools/sheets)
#   ./scripts/assets.sh make           regenerate Resources/ and Models/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

build="$top/build-tools"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIBLI_TESTS=OFF -DQUIBLI_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target make_skins make_models make_sample_face make_contact_sheets >/dev/null
tools="$build/tools"

case "${1:-sheets}" in
  sheets)
    out="${2:-$top/tools/sheets}"
    mkdir -p "$out"
    "$tools/make_contact_sheets" skins "$top" "$out/skins.png"
    "$tools/make_contact_sheets" figures "$top" "$out/figures.png"
    "$tools/make_contact_sheets" screen "$top" "$out/screen.png"
    echo "Wrote $out/skins.png, $out/figures.png and $out/screen.png"
    ;;
  make)
    "$tools/make_skins" "$top"
    "$tools/make_models" "$top"
    "$tools/make_sample_face" "$top"
    echo "Regenerated $top/Resources and $top/Models"
    ;;
  *)
    echo "usage: $0 sheets [dir] | make" >&2
    exit 2
    ;;
esac
