#!/usr/bin/env bash
# Lists a fixture tree and drops files from it, through the report tool and
# through the window, and proves that nothing in the tree changed and that
# nothing was opened for writing or changed anywhere by the report tool (the
# window's toolkit may keep caches of its own elsewhere; only the tree counts
# for it).
#   nothing_written.sh MAKE_FIXTURE REPORT WINDOW_DRIVE
set -euo pipefail
make_fixture=$1 report=$2 drive=$3
if ! command -v strace > /dev/null; then
  echo "SKIPPED: strace is not installed"
  exit 77
fi
work=$(mktemp -d /tmp/tavrel-nowrite-XXXXXX)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
tree=$work/tree
"$make_fixture" images "$tree" 12
mkdir -p "$tree/sub/deeper"
"$make_fixture" images "$tree/sub" 6
# Images inside archives are read in memory; nothing may be extracted.
"$make_fixture" archives "$tree/zipped" 3
cp "$tree/image0.bin" "$tree/read-only.bin" && chmod 0444 "$tree/read-only.bin"
chmod 0555 "$tree/sub/deeper"
ln -s image1.bin "$tree/link.bin"
# LeakSanitizer cannot run under ptrace; leaks are checked by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_RUNTIME_DIR=$work/runtime && mkdir -m 0700 "$XDG_RUNTIME_DIR"

snapshot() {
  (cd "$tree" && find . -printf '%y %p %s %T@ %m %l\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
before=$(snapshot)

calls=openat,open,creat,truncate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,chmod,fchmod,fchmodat,chown,fchownat,utimensat,utime,utimes,link,linkat,symlink,symlinkat,mknod,mknodat
strace -f -qq -e trace=$calls -o "$work/report.trace" "$report" "$tree" "$tree/sub" "$tree/zipped" "$tree"/*.bin \
  "$tree/zipped/image0.zip" > "$work/report.out"
strace -f -qq -e trace=$calls -o "$work/window.trace" "$drive" "$tree" "$tree/image0.bin" "$tree/sub/image1.bin" \
  "$tree/sub" "$tree/link.bin" "$tree/zipped/some.tar.gz" > "$work/window.out"

after=$(snapshot)
status=0
if [ "$before" != "$after" ]; then
  echo "FAIL: the tree changed"
  diff <(echo "$before") <(echo "$after") || true
  status=1
fi
writes='O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND'
changes='^[0-9]+ +(creat|truncate|ftruncate|rename|renameat2?|unlink|unlinkat|mkdir|mkdirat|rmdir|chmod|fchmod|fchmodat|chown|fchownat|utimensat|utimes?|link|linkat|symlink|symlinkat|mknod|mknodat)\('
if grep -E "$writes" "$work/report.trace" | grep -v ' = -1 ' ; then
  echo "FAIL: the report tool opened a file for writing"
  status=1
fi
if grep -E "$changes" "$work/report.trace" | grep -v ' = -1 '; then
  echo "FAIL: the report tool changed the file system"
  status=1
fi
if grep -F "$tree" "$work/window.trace" | grep -E "$writes|$changes" | grep -v ' = -1 '; then
  echo "FAIL: the window wrote in the tree"
  status=1
fi
opens=$(grep -cF "$tree" "$work/report.trace" "$work/window.trace" | paste -sd' ')
rows=$(($(wc -l < "$work/report.out") - 1))
if [ "$rows" -lt 20 ] || ! grep -q '^dropped 6 recognised$' "$work/window.out" ||
  ! grep -qF "$tree/zipped/image0.zip#image0.bin	" "$work/report.out"; then
  echo "FAIL: the listing or the drop did not run as expected"
  cat "$work/report.out" "$work/window.out"
  status=1
fi
echo "report rows: $rows; traced calls on the tree: $opens; window: $(grep -E '^(listed|dropped) ' "$work/window.out" | paste -sd' ')"
[ $status -eq 0 ] && echo "nothing was written"
exit $status
