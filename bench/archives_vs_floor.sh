#!/usr/bin/env bash
# Times tavrel-report on compressed collections against the floor of each,
# warm page cache, best of five, and prints the ratios:
#   - 200 images, each in its own zip: against zlib inflating (and checking)
#     the same members one after another on one core (Python's zipfile), and
#     against libdeflate alone inflating them on one core (timed inside the
#     process: no start-up, no reading, no checks);
#   - the 200 images in one .tar.gz: against zlib inflating the stream;
#   - the 200 images in one .7z: against libarchive's own bsdtar -xOf.
# The images are 20 copies (each one byte apart) of every real image beside
# the project (../shared/roms), which compress as real images do; without
# them, synthetic images padded with 0xFF.
#   bench/archives_vs_floor.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/tavrel-archives-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/loose" "$work/zips"
python3 - "$here/../shared/roms" "$work/loose" <<'PY'
import glob, os, random, sys
source, out = sys.argv[1], sys.argv[2]
images = sorted(glob.glob(os.path.join(source, "*.bin")))
if not images:  # synthetic: 64 KiB of code, padded with 0xFF to 1 MiB
    rng = random.Random(1)
    for i in range(10):
        path = os.path.join(out, f"synthetic{i}.src")
        open(path, "wb").write(bytes(rng.getrandbits(8) for _ in range(65536)) + b"\xff" * ((1 << 20) - 65536))
        images.append(path)
for copy in range(20):
    for image in images:
        data = bytearray(open(image, "rb").read())
        data[-1] ^= copy + 1
        name = os.path.splitext(os.path.basename(image))[0]
        open(os.path.join(out, f"{name}-{copy}.bin"), "wb").write(data)
for path in glob.glob(os.path.join(out, "*.src")): os.remove(path)
PY
python3 - "$work/loose" "$work/zips" <<'PY'
import glob, os, sys, zipfile
for path in sorted(glob.glob(sys.argv[1] + "/*.bin")):
    with zipfile.ZipFile(os.path.join(sys.argv[2], os.path.basename(path) + ".zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.write(path, os.path.basename(path))
PY
tar -C "$work/loose" -czf "$work/set.tar.gz" .
have7z=0
if command -v bsdtar > /dev/null; then
  (cd "$work/loose" && bsdtar -a -cf "$work/set.7z" ./*.bin) && have7z=1
fi
cat "$work"/zips/* "$work"/set.* > /dev/null  # warm the cache
best() {  # best of five runs, in seconds
  python3 - "$@" <<'PY'
import subprocess, sys, time
def once():
    start = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
print(f"{min(once() for _ in range(5)):.4f}")
PY
}
zlibZips=$(best python3 -c 'import glob, sys, zipfile
for path in sorted(glob.glob(sys.argv[1] + "/*.zip")):
    with zipfile.ZipFile(path) as z:
        for name in z.namelist(): z.read(name)' "$work/zips")
zlibTar=$(best python3 -c 'import sys, zlib
d = zlib.decompressobj(31)
with open(sys.argv[1], "rb") as f:
    while chunk := f.read(1 << 16):
        while chunk:
            d.decompress(chunk, 1 << 18)
            chunk = d.unconsumed_tail' "$work/set.tar.gz")
deflateAlone=$(python3 - "$work/zips" <<'PY'
import ctypes, glob, struct, sys, time, zipfile
lib = ctypes.CDLL("libdeflate.so.0")
lib.libdeflate_alloc_decompressor.restype = ctypes.c_void_p
lib.libdeflate_deflate_decompress.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p,
                                              ctypes.c_size_t, ctypes.c_void_p]
members = []  # each member's deflate data and size
for path in sorted(glob.glob(sys.argv[1] + "/*.zip")):
    data = open(path, "rb").read()
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            names, extra = struct.unpack("<HH", data[info.header_offset + 26:info.header_offset + 30])
            start = info.header_offset + 30 + names + extra
            members.append((data[start:start + info.compress_size], info.file_size))
inflater = lib.libdeflate_alloc_decompressor()
out = ctypes.create_string_buffer(max(size for _, size in members) + 1)
def once():
    start = time.perf_counter()
    for packed, size in members:
        if lib.libdeflate_deflate_decompress(inflater, packed, len(packed), out, size, None) != 0:
            sys.exit("libdeflate could not inflate a member")
    return time.perf_counter() - start
print(f"{min(once() for _ in range(5)):.4f}")
PY
)
zips=$(best "$build/tavrel-report" "$work/zips")
zipsOne=$(best "$build/tavrel-report" --jobs 1 "$work/zips")
tarGz=$(best "$build/tavrel-report" "$work/set.tar.gz")
printf 'cores %d; %d images, %d MiB loose, %.1f MiB zipped, %.1f MiB .tar.gz\n' "$(nproc)" \
  "$(ls "$work/loose" | wc -l)" "$(du -sm "$work/loose" | cut -f1)" \
  "$(echo "$(du -sb "$work/zips" | cut -f1) / 1048576" | bc -l)" \
  "$(echo "$(stat -c %s "$work/set.tar.gz") / 1048576" | bc -l)"
ratio() { echo "$1 / $2" | bc -l; }
printf 'each in a zip: tavrel-report %s s, zlib on one core %s s: ratio %.2f (one worker %s s: %.2f)\n' \
  "$zips" "$zlibZips" "$(ratio "$zips" "$zlibZips")" "$zipsOne" "$(ratio "$zipsOne" "$zlibZips")"
printf '               against libdeflate alone on one core %s s: ratio %.2f\n' "$deflateAlone" "$(ratio "$zips" "$deflateAlone")"
printf 'one .tar.gz:   tavrel-report %s s, zlib stream %s s: ratio %.2f\n' "$tarGz" "$zlibTar" "$(ratio "$tarGz" "$zlibTar")"
if [ "$have7z" = 1 ]; then
  sevenZip=$(best "$build/tavrel-report" "$work/set.7z")
  bsdtar7z=$(best bsdtar -xOf "$work/set.7z")
  printf 'one .7z:       tavrel-report %s s, bsdtar -xOf %s s: ratio %.2f\n' "$sevenZip" "$bsdtar7z" \
    "$(ratio "$sevenZip" "$bsdtar7z")"
else
  echo 'one .7z:       not measured (bsdtar, from libarchive-tools, is not installed)'
fi
