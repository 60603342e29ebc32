#!/usr/bin/env bash
# Times tavrel-report on collections as people keep them, warm page cache:
# a folder of 200 images listed without and with a 3,000-game DAT loaded,
# and the same 200 images each in a zip against them loose.
#   bench/collections.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d /tmp/tavrel-collections-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tavrel-make-fixture" images "$work/loose" 200 >/dev/null
"$build/tavrel-make-fixture" archives "$work/zipped" 200 >/dev/null
awk 'BEGIN { for (i = 0; i < 3000; i++)
  printf "game (\n\tname \"Game %d\"\n\trom ( name \"Game %d.md\" size %d crc %08X sha1 %040d )\n)\n",
         i, i, 131072 * (1 + i % 32), (i * 2654435761) % 4294967296, i }' > "$work/set.dat"
cat "$work"/loose/* "$work"/zipped/* > /dev/null  # warm the cache
best() {  # best of five runs, in seconds
  python3 - "$@" <<'PY'
import subprocess, sys, time
best = min((lambda: (lambda t: (subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
                                time.perf_counter() - t)[1])(time.perf_counter()))() for _ in range(5))
print(f"{best:.4f}")
PY
}
plain=$(best "$build/tavrel-report" "$work/loose")
dat=$(best "$build/tavrel-report" --dat "$work/set.dat" "$work/loose")
zipped=$(best "$build/tavrel-report" "$work/zipped")
load=$(best "$build/tavrel-report" --dat "$work/set.dat" "$work/set.dat")
printf 'cores %d; 200 images, %.1f MiB loose, %.1f MiB zipped\n' "$(nproc)" \
  "$(du -sm "$work/loose" | cut -f1)" "$(du -sm "$work/zipped" | cut -f1)"
printf 'listing                         %s s\n' "$plain"
printf 'listing with a 3,000-game DAT   %s s  ratio %.2f\n' "$dat" "$(echo "$dat / $plain" | bc -l)"
printf 'the same images, each zipped    %s s  ratio %.2f\n' "$zipped" "$(echo "$zipped / $plain" | bc -l)"
printf 'start-up with the DAT alone     %s s\n' "$load"
