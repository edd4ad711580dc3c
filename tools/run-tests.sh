#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
. "$(dirname "$0")/help.sh"
help_if_asked "$@" <<'HELP'
Usage: bash tools/run-tests.sh
Installs what is missing, builds (tools/build.sh) and runs every test with CTest; the tests
that need a screen run under xvfb-run (CTest label gui). CI runs exactly this.
HELP
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
echo "[test] running the tests"
cd "$root/build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
