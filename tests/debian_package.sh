#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from the install rules holds
# both programs, the desktop entry and the icons, and depends on the Qt
# libraries it links.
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
            ./usr/share/icons/hicolor/scalable/apps/tavrel.svg; do
  grep -qx "$path" <<<"$contents" || { echo "missing from the package: $path"; fail=1; }
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/tavrel.png" <<<"$contents" ||
    { echo "missing icon: ${size}x${size}"; fail=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || { echo "Depends lacks Qt: $depends"; fail=1; }
dpkg-deb -x "$deb" "$work/root"
grep -qx 'Exec=tavrel %F' "$work/root/usr/share/applications/tavrel.desktop" ||
  { echo "the desktop entry does not pass files on"; fail=1; }
grep -qx 'StartupWMClass=tavrel' "$work/root/usr/share/applications/tavrel.desktop" ||
  { echo "the desktop entry names another window class"; fail=1; }
[ $fail -eq 0 ] && echo "package $(basename "$deb") holds the programs, desktop entry and icons"
exit $fail
