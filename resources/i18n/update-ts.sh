#!/bin/sh
# Refreshes the translation sources from the code: new tr() keys are added as
# unfinished entries, existing translations are kept. Keys that are no longer
# found stay in the files (no -no-obsolete), and keys.cpp lists every key of
# the program so that none of them turns obsolete. Needs qttools5-dev-tools.
set -e
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
dirs=""
for d in app program window controls player library downloads engine platform progress; do
  [ -d "$d" ] && dirs="$dirs $d"
done
lupdate -silent -locations none -extensions cpp,h $dirs resources/i18n/keys.cpp \
  -ts resources/i18n/English.ts resources/i18n/Farsi.ts resources/i18n/Arabic.ts resources/i18n/Kurdi.ts
