#!/usr/bin/env bash
# The translations: the template is what the sources make, every catalogue holds every message
# of it, and each is complete (nothing untranslated or fuzzy) and compiles without complaint.
#   tests/content/catalogues.sh SOURCE_DIR
set -euo pipefail
src="$1"
"$src/scripts/update-po" --check
fail=0
for lang in $(grep -v '^#' "$src/po/LINGUAS"); do
  po="$src/po/$lang.po"
  msgcmp "$po" "$src/po/velmora.pot" || fail=1
  stats="$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1)" || fail=1
  echo "$lang: $stats"
  # One line, and that the count of translated messages: no warning, nothing left over.
  [[ "$stats" =~ ^[0-9]+\ translated\ messages?\.$ ]] || fail=1
done
exit "$fail"
