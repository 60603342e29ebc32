#!/usr/bin/env bash
# The README as a newcomer follows it: every report tool command of its
# examples runs (on the real images beside the project, with a DAT folder and
# a collection made here in a home of its own) and ends without a usage error;
# the files and folders it names exist, the pages it links to are there.
#
#   readme_commands.sh REPO BUILD_FOLDER
set -uo pipefail
repo=$1
build=$2
report="$build/tavrel-report"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
readme="$repo/README.md"

# The pages it links to.
while read -r link; do
  [ -e "$repo/$link" ] || fail "README links to $link, which is not there"
done < <(grep -o '](docs/[^)]*)' "$readme" | sed 's/^](//; s/)$//')
for script in scripts/run.sh scripts/test.sh; do
  grep -q "bash $script" "$readme" || fail "README lacks $script"
  [ -f "$repo/$script" ] || fail "$script is not there"
done
for page in tavrel.1 tavrel-report.1; do
  [ -f "$build/man/$page" ] || fail "build/man/$page is not there"
  grep -q '@PROJECT_VERSION@' "$build/man/$page" && fail "build/man/$page holds no version"
done

roms="$repo/../shared/roms"
if [ ! -d "$roms" ]; then
  echo "the real images beside the project are not here: the examples that name them are not run"
fi

# A home as the examples expect it: ~/roms (the real images), ~/dats (a DAT
# of some of them and one game not there), ~/fixdats.
export HOME="$work/home"
mkdir -p "$HOME/roms" "$HOME/dats" "$HOME/fixdats"
[ -d "$roms" ] && cp "$roms"/*.bin "$HOME/roms/"
{
  echo 'clrmamepro ( name "Homebrew" version 2026-12 )'
  "$report" "$HOME/roms" | tail -n +3 | head -n 6 |
    awk -F'\t' '{ split($1, a, "."); printf "game ( name \"%s (World)\" rom ( name \"%s\" size %s crc %s ) )\n", a[1], $1, $3, $21 }'
  echo 'game ( name "Not Here (World)" rom ( name not-here.bin size 131072 crc 0BADF00D ) )'
} >"$HOME/dats/homebrew.dat"

# Every "$ build/tavrel-report ..." line of the README's examples, run from
# the project's folder.
ran=0
while IFS= read -r line; do
  command=${line#\$ }
  if [[ $command == *../shared/roms* && ! -d $roms ]]; then continue; fi
  command=${command//build\/tavrel-report/\"$report\"}
  (cd "$repo" && bash -c "$command") >"$work/out" 2>"$work/err"
  status=$?
  if [ $status -ge 2 ]; then
    fail "'$line' ended with status $status: $(head -n 2 "$work/err")"
  elif [ ! -s "$work/out" ] && [ ! -s "$work/err" ]; then
    fail "'$line' printed nothing"
  fi
  ran=$((ran + 1))
done < <(grep '^\$ build/tavrel-report' "$readme")
[ $ran -gt 0 ] || fail "no example of the README was run"
# The fixdat the example asks for was written, and only that.
if [ -d "$roms" ]; then
  [ "$(ls "$HOME/fixdats")" = "Homebrew (2026-12) (fixdat).xml" ] || fail "fixdats written: $(ls "$HOME/fixdats")"
fi

[ $failures -eq 0 ] && echo "the README's $ran examples run"
exit $((failures > 0))
