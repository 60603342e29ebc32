#!/usr/bin/env bash
# Lists one folder of many entries through tavrel-report and through the
# window (offscreen), and reports entries per second, the window's longest
# stall and the peak memory of each.
#   bench/listing.sh [BUILD_FOLDER] [ENTRIES] [IMAGES]
set -euo pipefail
build=${1:-build}
entries=${2:-20000}
images=${3:-2000}
folder=$(mktemp -d /tmp/tavrel-listing-XXXXXX)
trap 'rm -rf "$folder"' EXIT
"$build/tavrel-make-fixture" entries "$folder" "$entries" "$images"
"$build/tavrel-report" "$folder" > /dev/null  # warm the cache
python3 - "$build" "$folder" "$entries" <<'PY'
import resource, subprocess, sys, time
build, folder, entries = sys.argv[1], sys.argv[2], int(sys.argv[3])

def run(args):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        out = subprocess.run(args, stdout=subprocess.PIPE, check=True).stdout
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, out

report_s, out = run([f"{build}/tavrel-report", folder])
report_rows = out.count(b"\n") - 1
report_rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"entries {entries}")
print(f"tavrel-report: {report_s:.3f} s, {entries / report_s:,.0f} entries/s, {report_rows} rows, peak {report_rss:.1f} MiB")
window_s, out = run([f"{build}/tavrel-window-bench", folder])
stats = dict(line.split(" ", 1) for line in out.decode().splitlines())
print(f"window:        {float(stats['seconds']):.3f} s, {int(stats['rows'])} rows, "
      f"longest stall {stats['longest_stall_ms']} ms, peak {stats['peak_rss_mib']} MiB")
print(f"ratio window/report: {float(stats['seconds']) / report_s:.2f}")
PY
