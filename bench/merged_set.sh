#!/usr/bin/env bash
# A merged set as collectors keep revisions and hacks: one solid 7z of COUNT
# near-identical images of SIZE bytes (hundreds of times smaller than what it
# holds). tavrel-report lists it whole; the floor is libarchive's own
# bsdtar -xOf inflating every member (the same decoder and checks). Best of
# three, whole commands.
#   bench/merged_set.sh [BUILD_FOLDER] [COUNT] [SIZE]
set -euo pipefail
build=${1:-build}
count=${2:-260}
size=${3:-4194304}
command -v bsdtar >/dev/null || apt-get install -y -q libarchive-tools >/dev/null
work=$(mktemp -d /tmp/tavrel-merged-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tavrel-make-fixture" merged-set "$work" "$count" "$size"
best() {
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$work/err" || true
    end=$(date +%s.%N)
    best=$(awk -v a="$best" -v b="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
      'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}
held=$(( count * size ))
packed=$(stat -c %s "$work/set.7z")
rows=$("$build/tavrel-report" "$work/set.7z" | tail -n +2 | wc -l)
status=0; "$build/tavrel-report" "$work/set.7z" >/dev/null 2>"$work/report.err" || status=$?
report=$(best "$build/tavrel-report" "$work/set.7z")
floor=$(best bsdtar -xOf "$work/set.7z")
echo "cores $(nproc)"
printf 'set.7z: %d images, %d MiB in %.1f MiB (%.0f times)\n' "$count" $((held >> 20)) \
  "$(awk -v p="$packed" 'BEGIN { print p / 1048576 }')" "$(awk -v h="$held" -v p="$packed" 'BEGIN { print h / p }')"
printf 'tavrel-report: %s rows, exit %s, %.3f s; bsdtar -xOf: %.3f s; ratio %.2f\n' "$rows" "$status" "$report" "$floor" \
  "$(awk -v r="$report" -v f="$floor" 'BEGIN { print r / f }')"
[ -s "$work/report.err" ] && sed 's/^/  /' "$work/report.err"
exit 0
