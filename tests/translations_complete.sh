#!/usr/bin/env bash
# Every text of the window is translated: lupdate run over the sources into
# copies of the translation files finds nothing new and nothing unfinished
# (Japanese: every text; English: every plural form).
#
#   translations_complete.sh SOURCE-FOLDER
set -euo pipefail
source=$1
lupdate=$(command -v lupdate-qt6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
[ -x "$lupdate" ] || { echo "SKIP: lupdate is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source"/res/translations/tavrel_ja.ts "$source"/res/translations/tavrel_en.ts "$work/"
cd "$source"
"$lupdate" -silent -no-obsolete -locations none -I . ui/*.cpp common/header_explanation.cpp collections/*.cpp collections/dat_reading.h -ts "$work/tavrel_ja.ts"
"$lupdate" -silent -no-obsolete -locations none -pluralonly -source-language en -target-language en -I . ui/*.cpp \
  -ts "$work/tavrel_en.ts"
status=0
for language in ja en; do
  if grep -q 'type="unfinished"' "$work/tavrel_$language.ts"; then
    echo "FAIL: texts without a translation in tavrel_$language.ts (bash scripts/update-translations.sh, then translate):"
    grep -B3 'type="unfinished"' "$work/tavrel_$language.ts" | grep '<source>' | head -20
    status=1
  fi
done
[ $status -eq 0 ] && echo "every text is translated"
exit $status
