#!/usr/bin/env bash
# Brings res/translations/*.ts up to date with the window's texts (tr() in
# ui/, and the sentences marked in common/header_explanation.cpp and collections/);
# translate the new entries with Qt Linguist or by hand (in tavrel_en.ts only
# the plural forms), then build.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate-qt6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -no-obsolete -locations none -I . ui/*.cpp common/header_explanation.cpp collections/*.cpp collections/dat_reading.h -ts res/translations/tavrel_ja.ts
# English is the texts' own language: only the plural forms are translated.
"$lupdate" -no-obsolete -locations none -pluralonly -source-language en -target-language en -I . ui/*.cpp \
  -ts res/translations/tavrel_en.ts
