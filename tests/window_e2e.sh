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

# Xvfb takes a display number no other server holds and says which, so two
# runs on one machine never meet.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 display <"$work/displayfd" || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# Leak checks (in a sanitizer build) leave out what system libraries keep.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

roms="$work/roms"
mkdir -p "$roms/sub" "$roms/other"
"$make_fixture" images "$roms" 2 >/dev/null
"$make_fixture" images "$roms/sub" 1 >/dev/null && mv "$roms/sub/image0.bin" "$roms/sub/in-sub.bin"
"$make_fixture" images "$roms/other" 1 >/dev/null && mv "$roms/other/image0.bin" "$roms/other/in-other.bin"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" 2>/dev/null; }

# The first visible window titled exactly $1 within $2 seconds. Titles are
# read as the window manager shows them (_NET_WM_NAME, UTF-8): xdotool's
# own --name search reads WM_NAME, which holds no Japanese as such.
find_window() {
  local title=$1 id
  for _ in $(seq $(($2 * 10))); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ] && { echo "$id"; return; }
    done
    sleep 0.1
  done
}

window=""
# The window's texts follow the locale: Japanese (the original's) unless
# `lang` says otherwise.
lang=ja_JP.UTF-8
start() {
  LANG=$lang LANGUAGE= LC_ALL= LC_MESSAGES= "$tavrel" "$@" >>"$work/tavrel.out" 2>>"$work/tavrel.err" &
  app=$!
  pids+=($app)
  window=$(find_window "Tavrel $("$tavrel" --version | cut -d' ' -f2)" 60)
  [ -n "$window" ] || { fail "no window appeared"; return; }
  xdotool windowactivate --sync "$window"
  # The window takes keys once it has its focus (slower in a sanitizer build).
  sleep 1.5
}

# The rows as the clipboard gives them (column 0 of each line, titles left
# out) after the keys given. When nothing comes, the copying keys at the end
# (Ctrl+A, Ctrl+C) are sent again: a slow start may have missed them.
copied() {
  local copy=() key text=nothing
  for key in "$@"; do
    case $key in ctrl+a | ctrl+c) copy+=("$key") ;; *) copy=() ;; esac
  done
  # xclip stays behind to serve the text; it must not hold this function's output open.
  printf 'nothing' | xclip -selection clipboard -i >/dev/null 2>&1
  xdotool key --clearmodifiers "$@"
  for try in 1 2 3; do
    for _ in $(seq 30); do
      text=$(xclip -selection clipboard -o 2>/dev/null)
      [ "$text" != nothing ] && break 2
      sleep 0.1
    done
    xdotool key --clearmodifiers "${copy[@]}"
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
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    fail "the window did not close on Alt+F4"
    kill "$app"
  fi
  wait "$app" || fail "tavrel exited with status $?"
}

# A folder on the command line; focus starts in the path box, Tab goes to
# the list.
start "$roms"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"tavrel"'* ]] && echo "ok: WM_CLASS is tavrel" || fail "WM_CLASS: $class"
shot first-listing
expect_rows "folder given on the command line" ".. other sub image0.bin image1.bin" Tab ctrl+a ctrl+c

# Ctrl+F and typed text narrow what Ctrl+A, Ctrl+C copy; folders stay.
# Escape in the filter box clears it and gives the list the focus.
xdotool key --clearmodifiers ctrl+f
xdotool type --delay 10 "IMAGE1"
expect_rows "the filter narrows the rows copied" ".. other sub image1.bin" Return ctrl+a ctrl+c
expect_rows "Escape clears the filter" ".. other sub image0.bin image1.bin" ctrl+f Escape ctrl+a ctrl+c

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
chooser=$(find_window 'ディレクトリの検索' 30)
[ -n "$chooser" ] && echo "ok: the chooser opened" || fail "no chooser"
shot chooser
xdotool windowactivate "$chooser" 2>/dev/null; sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$roms/other"
xdotool key --clearmodifiers Return
sleep 1
shot chooser-closed
xdotool windowactivate --sync "$window"; sleep 1
shot after-chooser
# Back in the window the list has the focus: the first Alt+Up goes up.
expect_rows "folder chosen in the chooser" ".. in-other.bin" ctrl+a ctrl+c
expect_rows "Alt+Up right after the chooser goes up" "other" alt+Up ctrl+c
stop

# No argument: the folder listed when the window was last closed. Under an
# English locale, the window and Qt's chooser speak English.
lang=en_US.UTF-8
start
expect_rows "the last folder again (Alt+Up left it)" ".. other sub image0.bin image1.bin" Tab ctrl+a ctrl+c
xdotool key --clearmodifiers Tab space
chooser=$(find_window 'Find Directory' 30)
[ -n "$chooser" ] && echo "ok: the chooser speaks English under $lang" || fail "no English chooser under $lang"
xdotool windowactivate --sync "$chooser" key --clearmodifiers Escape 2>/dev/null
sleep 0.5
stop
lang=ja_JP.UTF-8

# Files on the command line are taken as a drop.
start "$roms/image1.bin" "$roms/sub/in-sub.bin"
expect_rows "files given on the command line" "$roms/image1.bin $roms/sub/in-sub.bin" Tab ctrl+a ctrl+c
# Alt+Return explains the selected image's header in a dialog whose text copies.
xdotool key --clearmodifiers Home alt+Return
details=$(find_window "$roms/image1.bin のヘッダ" 30)
if [ -n "$details" ]; then
  shot details
  printf 'nothing' | xclip -selection clipboard -i >/dev/null 2>&1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.5
  page=$(xclip -selection clipboard -o 2>/dev/null)
  grep -q '^CheckSum (ROM' <<<"$page" && echo "ok: Alt+Return shows the header explained" ||
    fail "details text: $(head -3 <<<"$page")"
  xdotool key --clearmodifiers Escape
  sleep 0.5
else
  fail "no details dialog on Alt+Return"
fi
xdotool windowactivate --sync "$window"; sleep 0.5
stop

# A DAT kept in the user's data folder adds the DAT column.
report=$(dirname "$tavrel")/tavrel-report
crc=$("$report" "$roms/image0.bin" | tail -n 1 | cut -f 21)
mkdir -p "$HOME/.local/share/tavrel/dats"
printf 'game ( name "E2E Game" rom ( name image0.bin size %s crc %s ) )\n' "$(stat -c %s "$roms/image0.bin")" "$crc" \
  > "$HOME/.local/share/tavrel/dats/e2e.dat"
start "$roms/image0.bin"
printf 'nothing' | xclip -selection clipboard -i >/dev/null 2>&1
xdotool key --clearmodifiers Tab ctrl+a ctrl+c
sleep 1
verified=$(xclip -selection clipboard -o 2>/dev/null)
if grep -q 'CRC32	DAT$' <<<"$verified" && grep -q '	Ok(E2E Game)$' <<<"$verified"; then
  echo "ok: a kept DAT verifies the image"
else
  fail "DAT column: $verified"
fi
stop

# A close request during a long listing, whether it reaches the window or
# the progress dialog, stops the listing and closes the window: the images
# analysed (a "ROMSize" line on standard output each) are fewer than the
# folder holds.
slow="$work/slow"
"$make_fixture" entries "$slow" 200000 6000 >/dev/null
romsizes() { grep -c '^ROMSize' "$work/tavrel.out"; }
for target in window progress window progress; do
  start "$roms"
  before=$(romsizes)
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$slow"
  xdotool key --clearmodifiers Return
  progress=$(find_window '処理中' 30)
  if [ -z "$progress" ]; then
    fail "no progress dialog for the long listing"
    stop
    continue
  fi
  if [ "$target" = window ]; then
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  else
    xdotool windowactivate --sync "$progress" key --clearmodifiers alt+F4
  fi
  closed=no
  for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || { closed=yes; break; }; sleep 0.1; done
  if [ $closed = no ]; then
    fail "Alt+F4 on the $target during a listing did not close the window"
    kill "$app"
    continue
  fi
  wait "$app" || fail "tavrel exited with status $? after Alt+F4 on the $target"
  analysed=$(($(romsizes) - before))
  if [ "$analysed" -lt 6000 ]; then
    echo "ok: Alt+F4 on the $target stopped the listing ($analysed of 6000 images) and closed the window"
  else
    fail "Alt+F4 on the $target came after the listing had ended ($analysed images): nothing shows it stopped"
  fi
done

# Cancel holds while a large DAT loads: Escape stops the first listing, and
# the DAT's arrival fills its column without listing anything again.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "game ( name \"G%d\" rom ( name g%d.md size 524288 crc %08X ) )\n", i, i, i }' \
  >"$HOME/.local/share/tavrel/dats/big.dat"
start "$slow"
progress=$(find_window '処理中' 30)
if [ -n "$progress" ]; then
  xdotool windowactivate --sync "$progress" key --clearmodifiers Escape
  for _ in $(seq 100); do [ -z "$(find_window '処理中' 1)" ] && break; sleep 0.2; done
  stopped_at=$(romsizes)
  shot stopped-while-dat-loads
  xdotool windowactivate --sync "$window"; sleep 0.5
  xdotool key --clearmodifiers Tab
  header=""
  for _ in $(seq 120); do
    printf 'nothing' | xclip -selection clipboard -i >/dev/null 2>&1
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.5
    header=$(xclip -selection clipboard -o 2>/dev/null | head -n 1)
    [[ $header == *'	DAT' ]] && break
  done
  shot dat-after-stop
  if [[ $header != *'	DAT' ]]; then
    fail "the large DAT did not arrive after the stop"
  elif [ "$(romsizes)" -eq "$stopped_at" ]; then
    echo "ok: Escape stopped the listing and the DAT's arrival listed nothing again"
  else
    fail "the DAT's arrival listed again ($stopped_at, then $(romsizes) images)"
  fi
else
  fail "no progress dialog for the first listing"
fi
stop
rm "$HOME/.local/share/tavrel/dats/big.dat"

# F5 lists the folder again, as it is now.
start "$roms"
"$make_fixture" images "$work/more" 1 >/dev/null && mv "$work/more/image0.bin" "$roms/added.bin"
expect_rows "F5 lists a file added meanwhile" ".. other sub added.bin image0.bin image1.bin" Tab F5 ctrl+a ctrl+c
stop

# tavrel -r lists the tree as tavrel-report -r does; its ".." row only
# leads up, and is not copied, as the report prints no such row.
start -r "$roms"
tree="$("$report" -r "$roms" | tail -n +2 | cut -f1 | paste -sd' ')"
expect_rows "tavrel -r lists the whole tree" "$tree" Tab ctrl+a ctrl+c
shot recursive
stop

if [ -s "$work/tavrel.err" ]; then
  grep -v -e 'XDG_RUNTIME_DIR' -e '^$' "$work/tavrel.err" | head -n 20
fi
[ $failures -eq 0 ] && echo "all window checks passed" || echo "$failures window checks failed"
exit $((failures > 0))
