#!/usr/bin/env bash
# The menu entry is valid as shipped and as the install script writes it, into a data
# folder of the test's own: it runs the built program and finds the icon.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
desktop-file-validate "$root/resources/linux/com.quillmoor.Tactora.desktop"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME="$data" bash "$root/tools/install-desktop.sh" >/dev/null
entry="$data/applications/com.quillmoor.Tactora.desktop"
desktop-file-validate "$entry"
grep -qx "Exec=$root/build/app/Tactora %F" "$entry"
test -s "$data/icons/hicolor/512x512/apps/com.quillmoor.Tactora.png"
test -z "$(find "$data/applications" -name '.com.quillmoor.Tactora*')"
echo "desktop entry: ok"
