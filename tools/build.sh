#!/usr/bin/env bash
# Configures and builds into build/ (after tools/deps.sh). Extra arguments go to CMake's
# configure step, e.g. -DTACTORA_MODEL=/path/to/beat_this_final0.onnx.
set -euo pipefail
. "$(dirname "$0")/help.sh"
help_if_asked "$@" <<'HELP'
Usage: bash tools/build.sh [CMAKE ARGS...]
Installs what the build needs (Debian packages, ONNX Runtime; see tools/deps.sh), configures
a Release build in build/ and builds everything: Tactora, the tests and the tools. Safe to
run again. Arguments go to CMake's configure step, for example
-DTACTORA_MODEL=/path/to/beat_this_final0.onnx.
HELP
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
echo "[build] configuring"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
echo "[build] building with $jobs jobs"
cmake --build "$root/build" -j "$jobs"
