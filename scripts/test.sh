#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs a short fuzzing smoke and then every test. Installs what it needs on a Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh \
  g++ cmake make pkg-config googletest libgtest-dev libbenchmark-dev libisal-dev libarchive-dev libdeflate-dev libpugixml-dev libxml2-dev libssl-dev zlib1g-dev \
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-l10n-tools fonts-ipafont-gothic strace clang libclang-rt-14-dev \
  dpkg-dev file lintian appstream man-db libxml2-utils xvfb xauth openbox xdotool xclip x11-utils
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_SANITIZE=ON -DTAVREL_BUILD_BENCH=OFF
cmake --build build-test -j"$(nproc)"
# A short fuzzing smoke of both fuzz targets (the long runs are fuzz/run.sh's).
bash fuzz/run.sh 30 build-fuzz
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-test
ctest --output-on-failure -j"$(nproc)"
