#!/usr/bin/env bash
# The window program's command line as a new user meets it: an unknown
# option is named with a pointer to --help and exits 2; without a display it
# says so in one line; paths it does not use are named on
# standard error; --help and --version need no display.
#
#   window_command_line.sh TAVREL MAKE-FIXTURE
set -uo pipefail
tavrel=$1
make_fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for option in --bogus -x --dat-file; do
  "$tavrel" "$option" >"$work/out" 2>"$work/err"
  status=$?
  [ $status -eq 2 ] || fail "$option: exit status $status, expected 2"
  grep -q "^tavrel: unknown option $option\$" "$work/err" || fail "$option: $(head -n 1 "$work/err")"
  grep -qx "Try 'tavrel --help' for more information." "$work/err" || fail "$option: no pointer to --help"
  [ "$(wc -l <"$work/err")" -eq 2 ] || fail "$option: more than the reason and the pointer"
  [ -s "$work/out" ] && fail "$option: wrote to standard output"
done
DISPLAY= QT_QPA_PLATFORM= "$tavrel" --help | grep -q '^Usage: tavrel ' || fail "--help without a display"
DISPLAY= QT_QPA_PLATFORM= "$tavrel" --version | grep -qx 'tavrel [0-9.]*' || fail "--version without a display"
# Without a display: one line that says so and names the report tool, exit 1.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$tavrel" "$work" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "no display: exit status $status, expected 1"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'needs a graphical display (X11 or Wayland).*tavrel-report gives the same rows' "$work/err" ||
  fail "no display: $(cat "$work/err")"

# Two folders: neither is listed (several paths are a drop, and a drop
# passes over folders); both are named.
mkdir -p "$work/one" "$work/two"
"$make_fixture" images "$work/one" 1 >/dev/null
timeout 5 "$tavrel" "$work/one" "$work/two" >/dev/null 2>"$work/err"
for folder in one two; do
  grep -q "^tavrel: $work/$folder: not listed" "$work/err" || fail "unused folder $folder not named: $(cat "$work/err")"
done
[ $failures -eq 0 ] && echo "the window's command line behaves"
exit $((failures > 0))
