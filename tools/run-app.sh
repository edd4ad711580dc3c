#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tactora (files named here are opened).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
echo "[run] starting Tactora"
exec "$root/build/app/Tactora" "$@"
