#!/usr/bin/env bash
# Makes the default beat model from scratch: material, training, export, held-out scores.
# Usage: tools/beatmodel/train.sh WORKDIR [BUILD]   (BUILD: a configured build, for the
# check through the engine; default ./build). Needs about two hours on 8 free cores.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${1:?usage: train.sh WORKDIR [BUILD]}
build=${2:-$root/build}
SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"

# Training-only packages (CI needs none of them but mma, fluidsynth and the Fluid font).
pkgs=(python3-torch python3-numpy python3-mido python3-onnx python3-mir-eval libopenblas0-pthread
      mma fluidsynth fluid-soundfont-gm timgm6mb-soundfont musescore-general-soundfont-small
      fluidr3mono-gm-soundfont)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

py=/usr/bin/python3
# Debian's torch calls the reference BLAS unless told otherwise; OpenBLAS only for us.
export LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/openblas-pthread${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export OMP_WAIT_POLICY=PASSIVE

"$py" "$here/material.py" "$work/data" --jobs 8 --only heldout --audio "$work/heldout-audio"
"$py" "$here/material.py" "$work/data" --jobs 8 --only train --more 800 --sparse 200 --compound 108 --slow 100 --patterns 800
"$py" "$here/train.py" "$work/data" "$work/run" --minutes 95 --threads 6 --eval-every 600
"$py" "$here/calibrate.py" "$work/run/best.pt" "$work/data" "$work/run/best_cal.pt"
"$py" "$here/export.py" "$work/run/best_cal.pt" "$root/resources/models/tactora_beats.onnx"
cmake --build "$build" --target tc_models tactora-harness
"$py" "$here/export.py" "$work/run/best_cal.pt" "$work/check.onnx" --harness "$build/tools/tactora-harness"
"$py" "$here/evaluate.py" "$work/run/best_cal.pt" "$work/data/heldout"
# The whole pipeline on the same held-out songs, through the model just exported.
"$py" "$here/pipeline.py" "$build/tools/tactora-harness" "$work/data/heldout" "$work/heldout-audio"
