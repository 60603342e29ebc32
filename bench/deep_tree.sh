#!/usr/bin/env bash
# A recursive report of a tree DEPTH folders deep (names of 40 bytes, an
# image at the bottom), and a wide one (FOLDERS folders of a few images): the
# time, the peak memory and the most threads the report tool held.
#   bench/deep_tree.sh [BUILD_FOLDER] [DEPTH] [FOLDERS] [JOBS]
set -euo pipefail
build=${1:-build}
depth=${2:-6000}
folders=${3:-200}
jobs=${4:-64}
work=$(mktemp -d /tmp/tavrel-deep-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$depth" "$folders" <<'PY'
import os, sys
work, depth, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
name = "d" * 40
fd = os.open(work, os.O_RDONLY)
os.mkdir("deep", dir_fd=fd)
here = os.open("deep", os.O_RDONLY, dir_fd=fd)
for _ in range(depth):
    os.mkdir(name, dir_fd=here)
    below = os.open(name, os.O_RDONLY, dir_fd=here)
    os.close(here)
    here = below
image = bytearray(0x8000)
image[0x100:0x110] = b"SEGA MEGA DRIVE "
with os.fdopen(os.open("image.bin", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=here), "wb") as out:
    out.write(image)
os.mkdir(os.path.join(work, "wide"))
for i in range(folders):
    folder = os.path.join(work, "wide", f"f{i:04d}")
    os.mkdir(folder)
    for k in range(3):
        with open(os.path.join(folder, f"i{k}.bin"), "wb") as out:
            out.write(image)
PY
measure() {
  local what=$1; shift
  local log=$work/time.log
  /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    for task in /proc/[0-9]*/; do
      [ "$(cat "$task/comm" 2>/dev/null)" = tavrel-report ] || continue
      now=$(ls "$task/task" 2>/dev/null | wc -l)
      [ "$now" -gt "$peak" ] && peak=$now
    done
    sleep 0.005
  done
  wait "$pid" || true
  read -r seconds kib <"$log"
  printf '%s: %s s, peak %.1f MiB, most threads seen %s\n' "$what" "$seconds" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$peak"
}
echo "cores $(nproc)"
measure "deep tree, $depth levels" "$build/tavrel-report" --recursive "$work/deep"
measure "wide tree, $folders folders, --jobs $jobs" "$build/tavrel-report" --recursive --jobs "$jobs" "$work/wide"
