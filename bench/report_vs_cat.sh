#!/usr/bin/env bash
# Times tavrel-report over a folder of about 200 synthetic images (all six
# layouts, 128 KiB to 4 MiB, plus files that are not images) side by side with
# cat of the same files, warm page cache, and prints the ratio.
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
report_s=$(best "$build/tavrel-report" "${files[@]}")
printf 'files %d, %.1f MiB\n' "${#files[@]}" "$(echo "$bytes / 1048576" | bc -l)"
printf 'cat            %.3f s  (%.2f GB/s)\n' "$cat_s" "$(echo "$bytes / $cat_s / 1000000000" | bc -l)"
printf 'tavrel-report  %.3f s  (%.2f GB/s)\n' "$report_s" "$(echo "$bytes / $report_s / 1000000000" | bc -l)"
printf 'ratio report/cat: %.2f\n' "$(echo "$report_s / $cat_s" | bc -l)"
