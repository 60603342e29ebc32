#!/usr/bin/env bash
# DATs made to be slow or large, read by tavrel-report: the time and peak
# memory of each, which must grow with the input and stay bounded.
#   bench/hostile_dats.sh [BUILD_FOLDER]
# - prefix: one 4 MiB image and a DAT of 20,000 roms that are each a prefix
#   of it (every prefix a candidate for "starts with");
# - badcrc: an XML DAT of 100,000 games with a bad crc, and one good;
# - manydats: a zip of 40,000 one-game DATs;
# - onegame: one game of 6,500,000 roms (a clrmamepro DAT near the size limit).
set -euo pipefail
build=${1:-build}
work=$(mktemp -d /tmp/tavrel-hostile-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys, zlib, zipfile
work = sys.argv[1]
rng = random.Random(7)
image = bytearray(rng.getrandbits(8) for _ in range(4 << 20))
image[0x100:0x110] = b"SEGA MEGA DRIVE "
open(f"{work}/image.bin", "wb").write(image)
with open(f"{work}/prefix.dat", "w") as f:
    f.write('clrmamepro ( name "Prefixes" )\n')
    crc, at = 0, 0
    for k in range(1, 20001):
        crc = zlib.crc32(image[at:64 * k], crc)
        at = 64 * k
        f.write(f'game ( name "P{k}" rom ( name p.md size {at} crc {crc:08x} ) )\n')
with open(f"{work}/badcrc.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>Bad</name></header>\n')
    for i in range(100000):
        f.write(f'<game name="G{i}">\n<rom name="g" size="4" crc="XYZ{i}"/>\n</game>\n')
    f.write('<game name="Good"><rom name="g" size="4" crc="00000001"/></game>\n</datafile>\n')
with zipfile.ZipFile(f"{work}/manydats.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(40000):
        z.writestr(f"dat{i:05}.dat", f'clrmamepro ( name "Set {i}" )\ngame ( name "G{i}" rom ( name g size {4 + i} crc {i:08x} ) )\n')
with open(f"{work}/onegame.dat", "w") as f:
    f.write('clrmamepro ( name "One" )\ngame ( name "Huge"\n')
    line = "rom ( name a size 1 crc 00000000 )\n"
    f.write(line * 6500000)
    f.write(")\n")
PY
printf 'cores %d\n' "$(nproc)"
for case in prefix:prefix.dat badcrc:badcrc.xml manydats:manydats.zip onegame:onegame.dat; do
  name=${case%%:*}; dat=$work/${case#*:}
  set +e
  /usr/bin/time -f '%e %M' -o "$work/time" "$build/tavrel-report" --dat "$dat" "$work/image.bin" > /dev/null 2> "$work/err"
  status=$?
  set -e
  read -r seconds kib < <(tail -n 1 "$work/time")
  printf '%-9s %6.1f MiB: %6.2f s, peak %5.0f MiB, exit %d: %s\n' "$name" "$(echo "$(stat -c %s "$dat") / 1048576" | bc -l)" \
    "$seconds" "$(echo "$kib / 1024" | bc -l)" "$status" "$(tail -n 1 "$work/err" | cut -c1-100)"
done
