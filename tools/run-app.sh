#!/usr/bin/env bash
# Starts Tactora, building what changed first; the arguments go to the program, so a file
# named here opens (a relative path is taken from the current folder). Packages are only
# installed when missing and CMake only configures a new build folder, so with nothing
# changed the program starts within seconds.
set -euo pipefail
. "$(dirname "$0")/help.sh"
help_if_asked "$@" <<'HELP'
Usage: bash tools/run-app.sh [FILE|FOLDER...]
Installs what is missing, builds Tactora when something changed, and starts it. One audio
file opens in the main window; several files or a folder go to the batch window; relative
paths are taken from the current folder. While Tactora runs, a new start hands its paths to
the running window.
HELP
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  echo "[run] configuring"
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
echo "[run] building Tactora"
cmake --build "$root/build" -j "$(nproc 2>/dev/null || echo 2)" --target Tactora tc_models

args=()
for a in "$@"; do
  if [ -e "$a" ] && [ "${a#/}" = "$a" ] && [ "${a#\~}" = "$a" ]; then
    args+=("$(pwd)/$a")
  else
    args+=("$a")
  fi
done
echo "[run] starting Tactora"
exec "$root/build/app/Tactora" ${args[@]+"${args[@]}"}
