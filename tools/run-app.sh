#!/usr/bin/env bash
# Starts Tactora, building what changed first; the arguments go to the program, so a file
# named here opens (a relative path is taken from the current folder). Packages are only
# installed when missing and CMake only configures a new build folder, so with nothing
# changed the program starts within seconds.
set -euo pipefail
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
