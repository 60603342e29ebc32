#!/usr/bin/env bash
# The window as users run it: the built program on a real X server (Xvfb)
# with a window manager (openbox), driven only by keys sent through X
# (xdotool), its rows read back from the clipboard (xclip) after Ctrl+A and
# Ctrl+C in the list.
#
#   window_e2e.sh TAVREL MAKE-FIXTURE [SCREENSHOT-FOLDER]
set -uo pipefail
tavrel=$1
make_fixture=$2
shots=${3:-}
for tool in Xvfb openbox xdotool xclip xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

roms="$work/roms"
mkdir -p "$roms/sub" "$roms/other"
"$make_fixture" images "$roms" 2 >/dev/null
"$make_fixture" images "$roms/sub" 1 >/dev/null && mv "$roms/sub/image0.bin" "$roms/sub/in-sub.bin"
"$make_fixture" images "$roms/other" 1 >/dev/null && mv "$roms/other/image0.bin" "$roms/other/in-other.bin"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; }

window=""
start() {
  "$tavrel" "$@" >>"$work/tavrel.out" 2>>"$work/tavrel.err" &
  app=$!
  pids+=($app)
  window=$(xdotool search --sync --onlyvisible --name '^Tavrel alpha\.1$' | head -n 1)
  xdotool windowactivate --sync "$window"
  sleep 0.5
}

# The rows as the clipboard gives them (column 0 of each line, titles left out).
copied() {
  printf 'nothing' | xclip -selection clipboard -i
  xdotool key --clearmodifiers "$@"
  for _ in $(seq 50); do
    text=$(xclip -selection clipboard -o 2>/dev/null)
    [ "$text" != nothing ] && break
    sleep 0.1
  done
  printf '%s\n' "$text" | tail -n +2 | cut -f1 | paste -sd' '
}

expect_rows() {
  local what=$1 expected=$2 got
  shift 2
  got=$(copied "$@")
  [ "$got" = "$expected" ] && echo "ok: $what" || fail "$what: rows '$got', expected '$expected'"
}

stop() {
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the window did not close on Alt+F4"
  wait "$app" || fail "tavrel exited with status $?"
}

# A folder on the command line; focus starts in the path box, Tab goes to
# the list.
start "$roms"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"tavrel"'* ]] && echo "ok: WM_CLASS is tavrel" || fail "WM_CLASS: $class"
shot first-listing
expect_rows "folder given on the command line" ".. other sub image0.bin image1.bin" Tab ctrl+a ctrl+c

# A typed folder and Enter.
xdotool key --clearmodifiers shift+Tab
xdotool type --delay 10 "$roms/sub"
xdotool key --clearmodifiers Return
sleep 0.5
expect_rows "typed folder + Enter" ".. in-sub.bin" Tab ctrl+a ctrl+c

# Backspace goes up and selects the folder it came from; Enter enters it.
expect_rows "Backspace goes up, the folder left selected" "sub" BackSpace ctrl+c
expect_rows "Enter on a folder row" ".. in-sub.bin" Return ctrl+a ctrl+c

# The chooser: Tab to 選択, Space, type the path, Enter.
xdotool key --clearmodifiers Tab space
chooser=$(xdotool search --sync --onlyvisible --name 'ディレクトリの検索' | head -n 1)
[ -n "$chooser" ] && echo "ok: the chooser opened" || fail "no chooser"
shot chooser
xdotool windowactivate "$chooser" 2>/dev/null; sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$roms/other"
xdotool key --clearmodifiers Return
sleep 1
shot chooser-closed
xdotool windowactivate --sync "$window"; sleep 0.3
shot after-chooser
# A click on the list's empty part gives it the focus.
height=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, g, "x"); print g[2]}')
xdotool mousemove --window "$window" 300 $((height - 40)) click 1
expect_rows "folder chosen in the chooser" ".. in-other.bin" ctrl+a ctrl+c
stop

# No argument: the folder listed when the window was last closed.
start
expect_rows "the last folder again" ".. in-other.bin" Tab ctrl+a ctrl+c
stop

# Files on the command line are taken as a drop.
start "$roms/image1.bin" "$roms/sub/in-sub.bin"
expect_rows "files given on the command line" "$roms/image1.bin $roms/sub/in-sub.bin" Tab ctrl+a ctrl+c
stop

if [ -s "$work/tavrel.err" ]; then
  grep -v -e 'XDG_RUNTIME_DIR' -e '^$' "$work/tavrel.err" | head -n 20
fi
[ $failures -eq 0 ] && echo "all window checks passed" || echo "$failures window checks failed"
exit $((failures > 0))
