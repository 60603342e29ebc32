#!/usr/bin/env bash
# Builds the two programs into build/ and starts the window with the
# arguments given (bash scripts/run.sh ~/roms).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh \
  g++ cmake make pkg-config libisal-dev libarchive-dev libdeflate-dev libpugixml-dev libssl-dev zlib1g-dev \
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-l10n-tools fonts-ipafont-gothic
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)" --target tavrel tavrel-report
exec ./build/tavrel "$@"
