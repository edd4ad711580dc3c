#!/usr/bin/env bash
# Puts Tactora into this user's application menu: the menu entry (opening audio files with
# it) and its icon under $XDG_DATA_HOME (~/.local/share), pointing at the program built in
# build/. Run it after tools/build.sh or tools/run-app.sh; run it again after moving the
# checkout. Nothing outside the user's own folders is touched.
set -euo pipefail
. "$(dirname "$0")/help.sh"
help_if_asked "$@" <<'HELP'
Usage: bash tools/install-desktop.sh
Puts Tactora into your application menu: its menu entry (audio files and folders open in
it) and its icon, under $XDG_DATA_HOME (~/.local/share), pointing at build/app/Tactora.
Build first; run it again after moving the checkout. Nothing outside your own folders is
touched.
HELP
root=$(cd "$(dirname "$0")/.." && pwd)
app="$root/build/app/Tactora"
icon="$root/build/resources/generated/QuillmoorLogo.png"
entry="$root/resources/linux/com.quillmoor.Tactora.desktop"
say() { printf '[desktop] %s\n' "$*"; }

if [ ! -x "$app" ] || [ ! -f "$icon" ]; then
  echo "[desktop] build Tactora first: bash tools/build.sh" >&2
  exit 1
fi
# The path goes into the entry's Exec line, where quotes, dollars and backslashes would
# need escaping twice over; a checkout in such a folder is refused rather than mangled.
case "$app" in
  *[!A-Za-z0-9_./+@:,=-]*) echo "[desktop] the checkout's path holds characters an Exec line can't carry plainly: $root" >&2; exit 1 ;;
esac

data="${XDG_DATA_HOME:-$HOME/.local/share}"
case "$data" in /*) ;; *) data="$HOME/.local/share" ;; esac
apps="$data/applications"
icons="$data/icons/hicolor/512x512/apps"
mkdir -p "$apps" "$icons"

# Each file is written beside its place and moved there only when complete.
tmp_icon=$(mktemp "$icons/.com.quillmoor.Tactora.XXXXXX")
cp "$icon" "$tmp_icon"
chmod 0644 "$tmp_icon"
mv -f "$tmp_icon" "$icons/com.quillmoor.Tactora.png"

tmp_entry=$(mktemp --suffix=.desktop "$apps/.com.quillmoor.Tactora.XXXXXX")
trap 'rm -f "$tmp_entry"' EXIT
while IFS= read -r line; do
  case "$line" in
    Exec=*) printf 'Exec=%s %%F\n' "$app" ;;
    TryExec=*) ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$entry" > "$tmp_entry"
printf 'TryExec=%s\n' "$app" >> "$tmp_entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$tmp_entry"
fi
chmod 0644 "$tmp_entry"
mv -f "$tmp_entry" "$apps/com.quillmoor.Tactora.desktop"
trap - EXIT

command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$apps" || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true
say "installed $apps/com.quillmoor.Tactora.desktop (runs $app)"
