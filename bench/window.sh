#!/usr/bin/env bash
# The window with a collection's numbers, offscreen:
#  - filtering 100,000 rows (the first filter folds every row's text once);
#  - the first listing with a DAT of about 127 MB (880,000 games) among the window's DATs:
#    the rows show before the DAT has loaded, and the window's thread keeps
#    turning while it loads.
#   bench/window.sh [BUILD_FOLDER] [FIXTURE_TOOL]
set -euo pipefail
build=${1:-build}
fixture=${2:-$build/tavrel-make-fixture}
work=$(mktemp -d /tmp/tavrel-window-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
"$fixture" images "$work/roms" 200 >/dev/null
python3 - "$work/big.dat" <<'PY'
import random, sys
rng = random.Random(1)
with open(sys.argv[1], "w") as f:
    f.write('clrmamepro (\n\tname "Big"\n\tversion 1\n)\n\n')
    for i in range(880000):
        size, crc, sha1 = 131072 * (1 + i % 300), rng.getrandbits(32), rng.getrandbits(160)
        f.write(f'game (\n\tname "Game {i} (USA)"\n\trom ( name "Game {i} (USA).md" size {size} crc {crc:08X} sha1 {sha1:040x} )\n)\n')
PY
printf 'cores %d\ndat_mib %s\n' "$(nproc)" "$(python3 -c 'import os, sys; print(round(os.path.getsize(sys.argv[1]) / 1048576, 1))' "$work/big.dat")"
cat "$work/roms"/* "$work/big.dat" >/dev/null
echo "-- 200 images and 100,000 more rows, filtered"
"$build/tavrel-window-bench" "$work/roms" 100000
echo "-- 200 images with the big DAT"
"$build/tavrel-window-bench" --dat "$work/big.dat" "$work/roms"
