#!/usr/bin/env bash
# Configures and builds into build/ (after tools/deps.sh). Extra arguments go to CMake's
# configure step, e.g. -DTACTORA_MODEL=/path/to/beat_this_final0.onnx.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
echo "[build] configuring"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
echo "[build] building with $jobs jobs"
cmake --build "$root/build" -j "$jobs"
