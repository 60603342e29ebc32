#!/usr/bin/env bash
# Loads DATs of 1,000,000 roms (as all-systems DATs run) in both formats with
# tavrel-report and prints, for each, the time, the peak memory and its ratio
# to the file's size. Also a 3,000-game DAT, as one system's DAT runs.
#   bench/big_dat.sh [BUILD_FOLDER] [ROMS]
set -euo pipefail
build=${1:-build}
roms=${2:-1000000}
work=$(mktemp -d /tmp/tavrel-bigdat-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$roms" <<'PY'
import random, sys
work, count = sys.argv[1], int(sys.argv[2])
for fmt in ("dat", "xml"):
    rng = random.Random(1)
    with open(f"{work}/big.{fmt}", "w") as f:
        if fmt == "dat":
            f.write('clrmamepro (\n\tname "Big"\n\tversion 1\n)\n\n')
        else:
            f.write('<?xml version="1.0"?>\n<datafile>\n\t<header>\n\t\t<name>Big</name>\n\t\t<version>1</version>\n\t</header>\n')
        for i in range(count):
            size, crc, sha1 = 131072 * (1 + i % 300), rng.getrandbits(32), rng.getrandbits(160)
            if fmt == "dat":
                f.write(f'game (\n\tname "Game {i} (USA)"\n\trom ( name "Game {i} (USA).md" size {size} crc {crc:08X} sha1 {sha1:040x} )\n)\n')
            else:
                f.write(f'\t<game name="Game {i} (USA)">\n\t\t<rom name="Game {i} (USA).md" size="{size}" crc="{crc:08x}" sha1="{sha1:040x}"/>\n\t</game>\n')
        if fmt == "xml":
            f.write("</datafile>\n")
with open(f"{work}/small.dat", "w") as f:
    for i in range(3000):
        f.write(f'game ( name "Game {i}" rom ( name "Game {i}.md" size {131072 * (1 + i % 32)} crc {i:08X} ) )\n')
PY
printf '' > "$work/empty.bin"
printf 'cores %d\n' "$(nproc)"
for dat in "$work/big.dat" "$work/big.xml" "$work/small.dat"; do
  cat "$dat" > /dev/null
  best=999; peak=0
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$build/tavrel-report" --dat "$dat" "$work/empty.bin" > /dev/null
    read -r seconds kib < "$work/time"
    best=$(echo "if ($seconds < $best) $seconds else $best" | bc -l)
    peak=$kib
  done
  bytes=$(stat -c %s "$dat")
  printf '%-10s %7.1f MiB: load %.2f s, peak %.0f MiB, %.2f x the file\n' "$(basename "$dat")" \
    "$(echo "$bytes / 1048576" | bc -l)" "$best" "$(echo "$peak / 1024" | bc -l)" "$(echo "$peak * 1024 / $bytes" | bc -l)"
done
