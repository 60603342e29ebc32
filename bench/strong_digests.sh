#!/usr/bin/env bash
# What checking matches by their strong digests costs a listing: 400 images
# (128 KiB to 4 MiB, half of them each in a zip), nine in ten named by the
# DATs, listed without a DAT and with DATs that give a CRC-32 only, an MD5,
# an MD5 and a SHA-1, an SMDB list, and all four at once. Best of five runs,
# warm page cache; the ratio is to the listing without a DAT.
#   bench/strong_digests.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d /tmp/tavrel-digests-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import hashlib, os, random, sys, zipfile, zlib
work = sys.argv[1]
rng = random.Random(11)
os.makedirs(f"{work}/roms/loose")
os.makedirs(f"{work}/roms/zipped")
os.makedirs(f"{work}/dats")
rows = []
for i in range(400):
    image = bytearray(rng.randbytes((128 << 10) * rng.choice([1, 2, 4, 8, 16, 32])))
    image[0x100:0x110] = b"SEGA MEGA DRIVE "
    name = f"Game {i:03} (World)"
    if i % 2 == 0:
        open(f"{work}/roms/loose/{name}.md", "wb").write(image)
    else:
        with zipfile.ZipFile(f"{work}/roms/zipped/{name}.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
            z.writestr(f"{name}.md", bytes(image))
    if i % 10 != 9:
        rows.append((name, len(image), zlib.crc32(image), hashlib.md5(image).hexdigest(), hashlib.sha1(image).hexdigest(),
                     hashlib.sha256(image).hexdigest()))
def xml(name, fields):
    with open(f"{work}/dats/{name}.xml", "w") as f:
        f.write(f'<?xml version="1.0"?>\n<datafile><header><name>{name}</name><version>1</version></header>\n')
        for game, size, crc, md5, sha1, _ in rows:
            attrs = f'size="{size}" crc="{crc:08x}"' + (f' md5="{md5}"' if "md5" in fields else "") + \
                    (f' sha1="{sha1}"' if "sha1" in fields else "")
            f.write(f'<game name="{game}"><rom name="{game}.md" {attrs}/></game>\n')
        f.write("</datafile>\n")
xml("crc", [])
xml("md5", ["md5"])
xml("full", ["md5", "sha1"])
with open(f"{work}/dats/smdb.txt", "w") as f:
    for game, size, crc, md5, sha1, sha256 in rows:
        f.write(f"{sha256}\tSet/{game}.md\t{sha1}\t{md5}\t{crc:08x}\t{size}\n")
PY
cat "$work"/roms/*/* > /dev/null
python3 - "$build" "$work" <<'PY'
import os, subprocess, sys, time
build, work = sys.argv[1], sys.argv[2]
cases = [("no DAT", []), ("CRC-32 only", ["--dat", f"{work}/dats/crc.xml"]), ("MD5", ["--dat", f"{work}/dats/md5.xml"]),
         ("MD5 and SHA-1", ["--dat", f"{work}/dats/full.xml"]), ("SMDB list", ["--dat", f"{work}/dats/smdb.txt"]),
         ("all four", ["--dat", f"{work}/dats"])]
print(f"cores {os.cpu_count()}")
base = None
for name, args in cases:
    best = min((lambda t: (subprocess.run([f"{build}/tavrel-report", *args, "-r", f"{work}/roms"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
                           time.perf_counter() - t)[1])(time.perf_counter()) for _ in range(5))
    base = base or best
    print(f"{name:15} {best:.3f} s  ratio {best / base:.2f}")
PY
