#!/usr/bin/env bash
# Builds the programs into build/ and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh \
  g++ cmake make pkg-config libisal-dev libarchive-dev libpugixml-dev libssl-dev libgtest-dev googletest libbenchmark-dev zlib1g-dev \
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-l10n-tools fonts-ipafont-gothic
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if [ -x build/tavrel ]; then
  exec ./build/tavrel
fi
exec ./build/tavrel-report --help
