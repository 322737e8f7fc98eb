#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays a level from there, started from another
# folder with nothing pointing at the sources: the installed binary must find its own assets.
# Checks the desktop entry and the AppStream metadata with Debian's validators too.
#   tests/content/installed_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$(realpath "$tmp")/prefix"
id=com.orbisk.velmora

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/velmora share/velmora/images/gem-red.png share/velmora/sounds share/velmora/fonts \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$icon" ] || { echo "no ${size}x${size} icon"; exit 1; }
done
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || { echo "no scalable icon"; exit 1; }
if grep -qF "$src/assets" "$prefix/bin/velmora"; then
  echo "the installed binary names the source tree's asset folder"
  exit 1
fi
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
rc=0
env -u VELMORA_ASSETS "$prefix/bin/velmora" --headless --level 0 --autoplay --seed 1 --data-dir "$tmp/data" \
  --log "$tmp/log" --seconds 900 >/dev/null 2>&1 || rc=$?
if [ "$rc" -ne 0 ] || ! grep -qF "Assets from $prefix/share/velmora" "$tmp/log" || ! grep -q "Level 0 won" "$tmp/log"; then
  echo "the installed game did not play level 0 from its own assets (exit $rc):"
  grep -E "Assets from|Level 0|\[warn\]" "$tmp/log" | head -20
  exit 1
fi
echo "installed tree plays: $(grep -m1 'Level 0 won' "$tmp/log")"
