#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from the install rules holds
# both programs (stripped), the desktop entry, icons, man pages, bash
# completion, AppStream metainfo, copyright and changelog; depends on the Qt
# libraries it links and on the Japanese font; says the programs' version;
# and lintian finds no error or warning in it.
#
#   debian_package.sh BUILD-FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/tavrel_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
fail=0
for path in ./usr/bin/tavrel ./usr/bin/tavrel-report ./usr/share/applications/tavrel.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tavrel.svg \
            ./usr/share/man/man1/tavrel.1.gz ./usr/share/man/man1/tavrel-report.1.gz \
            ./usr/share/bash-completion/completions/tavrel-report \
            ./usr/share/metainfo/org.tavrel.Tavrel.metainfo.xml \
            ./usr/share/doc/tavrel/copyright ./usr/share/doc/tavrel/changelog.gz; do
  grep -qx "$path" <<<"$contents" || { echo "missing from the package: $path"; fail=1; }
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/tavrel.png" <<<"$contents" ||
    { echo "missing icon: ${size}x${size}"; fail=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || { echo "Depends lacks Qt: $depends"; fail=1; }
grep -q 'fonts-ipafont-gothic' <<<"$depends" || { echo "Depends lacks the Japanese font: $depends"; fail=1; }
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -q '@localhost' <<<"$maintainer" && { echo "bogus maintainer address: $maintainer"; fail=1; }
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || { echo "no extended description"; fail=1; }

# One version: the package's and both programs'.
version=$(dpkg-deb -f "$deb" Version)
[ "$("$build/tavrel-report" --version)" = "tavrel-report $version" ] ||
  { echo "tavrel-report --version is not the package's $version"; fail=1; }
[ "$(QT_QPA_PLATFORM=offscreen "$build/tavrel" --version)" = "tavrel $version" ] ||
  { echo "tavrel --version is not the package's $version"; fail=1; }

dpkg-deb -x "$deb" "$work/root"
root=$work/root
grep -qx 'Exec=tavrel %F' "$root/usr/share/applications/tavrel.desktop" ||
  { echo "the desktop entry does not pass files on"; fail=1; }
grep -qx 'StartupWMClass=tavrel' "$root/usr/share/applications/tavrel.desktop" ||
  { echo "the desktop entry names another window class"; fail=1; }
for program in tavrel tavrel-report; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || { echo "$program is not stripped"; fail=1; }
  page=$root/usr/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || { echo "man page $program.1: $warnings"; fail=1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q -- '--version' ||
    { echo "man page $program.1 does not read"; fail=1; }
  zcat "$page" | head -1 | grep -q "\"tavrel $version\"" || { echo "man page $program.1 says another version"; fail=1; }
done
# Every option of the report tool's usage is in its man page and completion.
options=$("$build/tavrel-report" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
manText=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/tavrel-report.1.gz" 2>/dev/null)
for option in $options; do
  grep -q -- "$option" <<<"$manText" || { echo "man page lacks $option"; fail=1; }
  completed=$(bash -c 'source "$1"; COMP_WORDS=(tavrel-report "$2"); COMP_CWORD=1; _tavrel_report; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$root/usr/share/bash-completion/completions/tavrel-report" "$option")
  grep -qx -- "$option" <<<"$completed" || { echo "completion lacks $option"; fail=1; }
done
formats=$(bash -c 'source "$1"; COMP_WORDS=(tavrel-report --format ""); COMP_CWORD=2; _tavrel_report; echo "${COMPREPLY[*]}"' \
  _ "$root/usr/share/bash-completion/completions/tavrel-report")
[ "$formats" = "tsv csv json xml" ] || { echo "completion of --format gives: $formats"; fail=1; }

grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.tavrel.Tavrel.metainfo.xml" ||
  { echo "the metainfo's release is not $version"; fail=1; }
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tavrel.Tavrel.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; echo "the metainfo does not validate"; fail=1; }
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^(E|W):' "$work/lintian.log"; then
  echo "lintian finds errors or warnings"
  fail=1
fi
[ $fail -eq 0 ] && echo "package $(basename "$deb") holds what it should, says version $version, lintian-clean"
exit $fail
