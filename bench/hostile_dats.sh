#!/usr/bin/env bash
# DATs made to be slow or large, read by tavrel-report: the time and peak
# memory of each, which must grow with the input and stay bounded.
#   bench/hostile_dats.sh [BUILD_FOLDER]
# - prefix: one 4 MiB image and a DAT of 20,000 roms that are each a prefix
#   of it (every prefix a candidate for "starts with");
# - badcrc: an XML DAT of 100,000 games with a bad crc, and one good;
# - manydats: a zip of 40,000 one-game DATs;
# - onegame: one game of 6,500,000 roms (a clrmamepro DAT near the size limit);
# - smdbjunk: an SMDB list of one good line and 4,000,000 lines that are none;
# - dtddefault: a 9.8 MB attribute default in the document type, for 300 roms;
# - commas: a serial of 100,000,000 commas between 50,000,000 serials;
# - smallitems: 60 MB of small items in one clrmamepro game of 1,000 roms;
# - deep: elements nested 20,000,000 deep;
# - board: a software of 60,000 chips of 64 bytes, and an image of its size;
# - lists: a <softwarelists> of 2,000 lists of one software each, --missing;
# - oom: commas again, under a 300 MiB address-space limit.
# Each line gives the DAT's size, the time, the peak memory and its ratio
# to the size.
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
good = "a" * 64 + "\tx/good.bin\t" + "1" * 40 + "\t" + "2" * 32 + "\t00000001\t4\n"
with open(f"{work}/smdbjunk.txt", "w") as f:
    f.write(good)
    f.write("x\n" * 4000000)
with open(f"{work}/dtddefault.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<!DOCTYPE datafile [\n<!ATTLIST rom name CDATA "' + "n" * 9800000 + '">\n]>\n<datafile>\n')
    for i in range(300):
        f.write(f'<game name="G{i}"><rom size="4" crc="{i:08x}"/></game>\n')
    f.write("</datafile>\n")
with open(f"{work}/commas.dat", "w") as f:
    f.write('clrmamepro ( name "Commas" )\ngame ( name "G" serial "' + "A," * 50000000 + '" rom ( name g size 4 crc 00000001 ) )\n')
with open(f"{work}/smallitems.dat", "w") as f:
    f.write('clrmamepro ( name "Items" )\ngame ( name "G"\n')
    for i in range(1000):
        f.write(f"rom ( name g{i} size 4 crc {i:08x} " + "x 1 " * 15000 + ")\n")
    f.write("x ( y z ) a b " * 100000)
    f.write(")\n")
with open(f"{work}/deep.xml", "w") as f:
    f.write("<datafile>" + "<a>" * 20000000 + "</a>" * 20000000 + "</datafile>\n")
chips = 60000
board = bytearray(rng.getrandbits(8) for _ in range(64 * chips))
board[0x100:0x110] = b"SEGA MEGA DRIVE "
with open(f"{work}/board.xml", "w") as f:
    f.write('<softwarelist name="b" description="Board">\n<software name="b"><description>B</description>'
            '<part name="cart" interface="x"><dataarea name="rom" size="%d">\n' % len(board))
    for i in range(chips):
        chip = board[64 * i:64 * i + 64]
        f.write(f'<rom name="c{i}" size="64" crc="{zlib.crc32(chip):08x}" offset="0x{64 * i:x}"/>\n')
    f.write("</dataarea></part></software>\n</softwarelist>\n")
open(f"{work}/board.bin", "wb").write(board)
with open(f"{work}/lists.xml", "w") as f:
    f.write("<softwarelists>\n")
    for i in range(2000):
        f.write(f'<softwarelist name="l{i}" description="List {i} of many, with a long description of its own">'
                f'<software name="s{i}"><description>S{i}</description><part name="c" interface="x">'
                f'<dataarea name="rom" size="4"><rom name="r" size="4" crc="{i:08x}"/></dataarea></part></software>'
                "</softwarelist>\n")
    f.write("</softwarelists>\n")
PY
printf 'cores %d\n' "$(nproc)"
run() {  # NAME DAT IMAGE [PREFIX...] -- [OPTIONS...]
  local name=$1 dat=$2 image=$3
  shift 3
  local prefix=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do prefix+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  set +e
  "${prefix[@]}" timeout 300 /usr/bin/time -f '%e %M' -o "$work/time" "$build/tavrel-report" --dat "$dat" "$@" "$image" > "$work/out" 2> "$work/err"
  local status=$?
  set -e
  local seconds=300 kib=0
  # Past five minutes the run is stopped (a reading that does not end).
  [ -s "$work/time" ] && read -r seconds kib < <(tail -n 1 "$work/time")
  rm -f "$work/time"
  local bytes
  bytes=$(stat -c %s "$dat")
  printf '%-10s %6.1f MiB: %7.2f s, peak %6.0f MiB (%5.1f x), out %s, exit %d: %s\n' "$name" \
    "$(echo "$bytes / 1048576" | bc -l)" "$seconds" "$(echo "$kib / 1024" | bc -l)" "$(echo "$kib * 1024 / $bytes" | bc -l)" \
    "$(numfmt --to=iec "$(stat -c %s "$work/out")")" "$status" "$(grep -v '^Command' "$work/err" | tail -n 1 | cut -c1-110)"
}
for case in prefix:prefix.dat badcrc:badcrc.xml manydats:manydats.zip onegame:onegame.dat smdbjunk:smdbjunk.txt \
            dtddefault:dtddefault.xml commas:commas.dat smallitems:smallitems.dat deep:deep.xml; do
  run "${case%%:*}" "$work/${case#*:}" "$work/image.bin"
done
run board "$work/board.xml" "$work/board.bin"
run lists "$work/lists.xml" "$work/image.bin" -- --missing
# Out of memory is a refusal of that DAT, never an abort.
run oom "$work/commas.dat" "$work/image.bin" prlimit --as=$((300 << 20)) --
