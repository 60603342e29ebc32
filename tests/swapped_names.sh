#!/usr/bin/env bash
# A name swapped between an image and a FIFO, a link to /dev/zero or a link
# to a loop device while the report tool lists the folder and takes the name
# as an argument: under strace, no open of that name ever asks for more than
# a path handle, and /dev/zero and the device are never opened for reading.
#   swapped_names.sh MAKE_FIXTURE REPORT
set -uo pipefail
make_fixture=$1 report=$2
command -v strace >/dev/null || { echo "SKIPPED: strace is not installed"; exit 77; }
work=$(mktemp -d /tmp/tavrel-swap-XXXXXX)
swapper=
trap '[ -n "$swapper" ] && kill "$swapper" 2>/dev/null; rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
mkdir "$work/tree" "$work/images"
"$make_fixture" images "$work/images" 1 >/dev/null
image=$work/images/image0.bin
device=/dev/zero
[ -e /dev/loop0 ] && device="/dev/zero /dev/loop0"

# The swapper puts, in turn, an image, a FIFO and links to devices under the
# name "x.bin", each by an atomic rename.
(
  i=0
  while :; do
    i=$((i + 1))
    cp "$image" "$work/tree/.new"
    mv -T "$work/tree/.new" "$work/tree/x.bin"
    mkfifo "$work/tree/.new" && mv -T "$work/tree/.new" "$work/tree/x.bin"
    for d in $device; do
      ln -s "$d" "$work/tree/.new" && mv -T "$work/tree/.new" "$work/tree/x.bin"
    done
  done
) &
swapper=$!

for run in $(seq 60); do
  strace -f -qq -e trace=open,openat -o "$work/trace.$run" "$report" "$work/tree" "$work/tree/x.bin" \
    >/dev/null 2>&1 &
  tracer=$!
  # A FIFO reader would block for ever: the run must end by itself.
  for _ in $(seq 100); do kill -0 $tracer 2>/dev/null || break; sleep 0.05; done
  if kill -0 $tracer 2>/dev/null; then
    kill $tracer
    echo "FAIL: run $run hung (a FIFO was opened for reading?)"
    exit 1
  fi
done

status=0
opens=$(cat "$work"/trace.* | grep -E 'open(at)?\(' | grep -F 'x.bin' | grep -v 'O_PATH')
if [ -n "$opens" ]; then
  echo "FAIL: the swapped name was opened for more than a path handle:"
  echo "$opens" | head -5
  status=1
fi
for d in $device; do
  direct=$(cat "$work"/trace.* | grep -E "open(at)?\(.*\"$d\"" | head -3)
  [ -n "$direct" ] && { echo "FAIL: $d was opened:"; echo "$direct"; status=1; }
done
handles=$(cat "$work"/trace.* | grep -F 'x.bin' | grep -c 'O_PATH')
rereads=$(cat "$work"/trace.* | grep -c '/proc/self/fd/')
echo "60 runs: $handles path handles on x.bin, $rereads reopened as regular files"
[ "$handles" -gt 0 ] || { echo "FAIL: the runs never reached x.bin"; status=1; }
[ $status -eq 0 ] && echo "no device, FIFO or swapped-in file was opened for reading"
exit $status
