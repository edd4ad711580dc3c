#!/usr/bin/env bash
# Each of the README's scripts answers --help (and -h) with what it does and exits 0,
# without installing, building, starting or writing anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for script in run-app run-tests build install-desktop; do
  for flag in --help -h; do
    out=$(XDG_DATA_HOME="$data" bash "$root/tools/$script.sh" "$flag")
    case "$out" in
      "Usage: bash tools/$script.sh"*) ;;
      *) echo "$script.sh $flag: $out" >&2; exit 1 ;;
    esac
    if grep -q '^\[' <<<"$out"; then
      echo "$script.sh $flag did some of its work: $out" >&2
      exit 1
    fi
    grep -qx -- '  -h, --help  show this text and end' <<<"$out"
  done
done
test -z "$(ls -A "$data")"
echo "script help: ok"
