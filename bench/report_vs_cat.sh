#!/usr/bin/env bash
# Times tavrel-report over a folder of about 200 synthetic images (all six
# layouts, 128 KiB to 4 MiB, plus files that are not images) side by side with
# cat of the same files, warm page cache, and prints the ratios: the folder
# listed (files analysed by one worker per core, and by one worker), and the
# files given as arguments (taken one by one, as a drop).
#   bench/report_vs_cat.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-build}
folder=$(mktemp -d /tmp/tavrel-bench-XXXXXX)
trap 'rm -rf "$folder"' EXIT
"$build/tavrel-make-fixture" images "$folder" 200
bytes=$(du -sb "$folder" | cut -f1)
files=("$folder"/*)
best() {  # best of five runs, in seconds
  local best=999999
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    best=$(echo "if ($end - $start < $best) $end - $start else $best" | bc -l)
  done
  echo "$best"
}
cat "${files[@]}" > /dev/null  # warm the cache
cat_s=$(best cat "${files[@]}")
folder_s=$(best "$build/tavrel-report" "$folder")
single_s=$(best "$build/tavrel-report" --jobs 1 "$folder")
report_s=$(best "$build/tavrel-report" "${files[@]}")
printf 'files %d, %.1f MiB, %d cores\n' "${#files[@]}" "$(echo "$bytes / 1048576" | bc -l)" "$(nproc)"
show() { printf '%-34s %.3f s  (%.2f GB/s)  ratio to cat %.2f\n' "$1" "$2" \
  "$(echo "$bytes / $2 / 1000000000" | bc -l)" "$(echo "$2 / $cat_s" | bc -l)"; }
show "cat" "$cat_s"
show "tavrel-report FOLDER" "$folder_s"
show "tavrel-report --jobs 1 FOLDER" "$single_s"
show "tavrel-report FILE... (one by one)" "$report_s"
