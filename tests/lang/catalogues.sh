#!/usr/bin/env bash
# The catalogues: the template holds exactly the texts the sources, the
# resource script, the desktop entry, the AppStream file and the manual page
# mark today; every language of LINGUAS has a valid catalogue that translates
# every one of them, nothing fuzzy, nothing left over; the translated desktop
# entry and AppStream file validate and carry every language.
#   catalogues.sh SOURCE BUILD
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

bash "$src/po/update-pot.sh" --check "$work/fresh.pot" "$build"
ids() { msgcat --no-location --no-wrap --sort-output "$1" | grep -E '^(msgctxt|msgid) ' ; }
if ! diff <(ids "$src/po/orbisk.pot") <(ids "$work/fresh.pot") >"$work/diff"; then
  echo "po/orbisk.pot is out of date (run po/update-pot.sh):"; cat "$work/diff"; fail=1
fi

for lang in $(grep -v '^#' "$src/po/LINGUAS"); do
  po=$src/po/$lang.po
  [ -f "$po" ] || { echo "$lang: po/$lang.po is missing"; fail=1; continue; }
  msgfmt --check --check-accelerators=_ -o /dev/null "$po" || { echo "$lang: invalid"; fail=1; }
  msgcmp --use-untranslated "$po" "$src/po/orbisk.pot" || { echo "$lang: texts of the template are missing"; fail=1; }
  stats=$(LC_ALL=C msgfmt --statistics -o /dev/null "$po" 2>&1)
  case $stats in *untranslated*|*fuzzy*) echo "$lang: not complete: $stats"; fail=1 ;; esac
  old=$(msgattrib --only-obsolete "$po" | grep -c '^#~ msgid ' || true)
  [ "$old" -eq 0 ] || { echo "$lang: $old obsolete texts left"; fail=1; }
  grep -q "^\"Language: $lang\\\\n\"" "$po" || { echo "$lang: the header names another language"; fail=1; }
done
# The desktop entry and the AppStream file as installed, every language in them.
desktop=$build/dist/com.velmora.Orbisk.desktop
metainfo=$build/dist/com.velmora.Orbisk.metainfo.xml
# (the validators come with desktop-file-utils and appstream, which the
# project's checks install; a package build without them skips these two)
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || { echo "the translated desktop entry does not validate"; fail=1; }
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 ||
    { cat "$work/appstream"; echo "the translated AppStream file does not validate"; fail=1; }
fi
for lang in $(grep -v '^#' "$src/po/LINGUAS"); do
  grep -q "^Comment\[$lang\]=" "$desktop" || { echo "$lang: the desktop entry has no Comment"; fail=1; }
  grep -q "^Keywords\[$lang\]=" "$desktop" || { echo "$lang: the desktop entry has no Keywords"; fail=1; }
  grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || { echo "$lang: the AppStream file has no summary"; fail=1; }
  grep -q "<p xml:lang=\"$lang\">" "$metainfo" || { echo "$lang: the AppStream file has no description"; fail=1; }
  grep -q '^orbisk \\- ' "$build/man/$lang/orbisk.6" && ! cmp -s "$build/man/$lang/orbisk.6" "$src/dist/orbisk.6" ||
    { echo "$lang: the manual page's summary is not translated"; fail=1; }
done
exit $fail
