#!/usr/bin/env bash
# Extracts every text a player reads into po/orbisk.pot: the marked texts of
# the program's sources, the prose of the resource script's string table, the
# desktop entry and the AppStream file. Then brings every po/<code>.po up to
# date with it (new texts come in untranslated, changed ones fuzzy).
#   po/update-pot.sh [BUILD]     BUILD: a build folder holding tools/rcembed/rcembed (default build)
#   po/update-pot.sh --check FILE [BUILD]   writes the template to FILE instead, touches no catalogue
set -euo pipefail
cd "$(dirname "$0")/.."
out=po/orbisk.pot
merge=1
if [ "${1:-}" = "--check" ]; then out=$2; merge=0; shift 2; fi
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/rcembed/rcembed" --translatable resources/orbisk.rc "$work/string-table.cpp"
# the sources of the program's floors, in a fixed order
find app game screens ui support sound gd205 platform -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$work/files"
echo "$work/string-table.cpp" >>"$work/files"

common=(--from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file --package-name=orbisk
        --package-version=1.0 --msgid-bugs-address=orbisk@velmora.example --copyright-holder="Velmora Games")
xgettext "${common[@]}" -L C++ -k -kTr -kTrC:1c,2 -kTrText -kTrNoop -f "$work/files" -o "$work/code.pot"
xgettext "${common[@]}" -L Python -k -kpicture:1c,2 tools/art/words.py -o "$work/words.pot"
xgettext "${common[@]}" -L Desktop dist/com.velmora.Orbisk.desktop -o "$work/desktop.pot"
xgettext "${common[@]}" dist/com.velmora.Orbisk.metainfo.xml -o "$work/metainfo.pot"
# the manual page's one-line summary (its NAME line, after "orbisk \-")
summary=$(sed -n '/^\.SH NAME/{n;s/^orbisk \\- //;p}' dist/orbisk.6)
{ echo "// TRANSLATORS: the manual page's summary (its NAME line, shown by apropos and whatis);"
  echo "// one line, no full stop."
  echo "TrNoop(\"$summary\");"; } >"$work/manual.cpp"
xgettext "${common[@]}" -L C++ -k -kTrNoop "$work/manual.cpp" -o "$work/manual.pot"
msgcat --use-first "$work/code.pot" "$work/words.pot" "$work/desktop.pot" "$work/metainfo.pot" "$work/manual.pot" -o "$work/all.pot"
# The string table's file is a temporary one: name the script instead.
sed -e "s|$work/string-table.cpp|resources/orbisk.rc|g" -e "s|$work/manual.cpp|dist/orbisk.6|g" -e 's/charset=CHARSET/charset=UTF-8/' "$work/all.pot" >"$out"

if [ "$merge" = 1 ]; then
  for lang in $(grep -v '^#' po/LINGUAS); do
    [ -f "po/$lang.po" ] || msginit --no-translator -l "$lang" -i "$out" -o "po/$lang.po"
    msgmerge --quiet --update --backup=none "po/$lang.po" "$out"
  done
fi
