#!/usr/bin/env bash
# Builds the two programs into build/ beside this script's folder and starts
# the window with the arguments given, taken from the folder it was started
# in (bash tavrel/scripts/run.sh ~/roms, or a relative folder). With none,
# the window starts as the program itself does: the folder listed when it
# was last closed, or the folder it was started in.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bash "$repo/scripts/install-packages.sh" \
  g++ cmake make pkg-config libisal-dev libarchive-dev libdeflate-dev libpugixml-dev libxml2-dev libssl-dev zlib1g-dev \
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-l10n-tools fonts-ipafont-gothic
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$repo/build" -j"$(nproc)" --target tavrel tavrel-report tavrel_docs
exec "$repo/build/tavrel" "$@"
