#!/usr/bin/python3
"""Exports a checkpoint to ONNX and checks it against PyTorch.

The ONNX file has input "spect" float32 [1, T, 128] and outputs "beat" and "downbeat"
float32 [1, T] logits, T variable. With --harness the check also runs the file through
the engine (ONNX Runtime from the build, resampler, front end, chunking) on a rendered
groove and compares with PyTorch on the Python front end's features.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np
import onnx
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import logmel  # noqa: E402
from model import load, parameter_count  # noqa: E402
from train import run_chunked  # noqa: E402

OPSET = 17


def export(checkpoint, out):
    model = load(checkpoint)
    x = torch.zeros(1, 300, 128)
    torch.onnx.export(model, (x,), out, input_names=["spect"], output_names=["beat", "downbeat"],
                      dynamic_axes={"spect": {1: "T"}, "beat": {1: "T"}, "downbeat": {1: "T"}},
                      opset_version=OPSET, do_constant_folding=True)
    m = onnx.load(out)
    onnx.checker.check_model(m)
    m.producer_name = "tactora-beatmodel"
    onnx.save(m, out)
    return model


def render_groove(path):
    """A short held-out groove at 22050 Hz, 16-bit, so both sides read the same samples."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "g.mma")
        with open(src, "w") as fh:
            fh.write("Tempo 97\nGroove SoftRock\n" + "".join(f"{b} {c}\n" for b, c in enumerate(["C", "Am", "F", "G"] * 6, 1)))
        subprocess.run(["mma", src, "-f", os.path.join(tmp, "g.mid")], check=True, capture_output=True)
        raw = os.path.join(tmp, "g.raw")
        subprocess.run(["fluidsynth", "-ni", "-q", "-r", "22050", "-T", "raw", "-O", "s16", "-F", raw,
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2", os.path.join(tmp, "g.mid")], check=True)
        pcm = np.fromfile(raw, dtype="<i2").reshape(-1, 2)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(pcm.tobytes())
    return ((pcm[:, 0].astype(np.float32) / 32768.0 + pcm[:, 1].astype(np.float32) / 32768.0)
            / np.float32(2.0)).astype(np.float32)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("out")
    ap.add_argument("--harness", help="tactora-harness of a build whose model is OUT")
    args = ap.parse_args()
    model = export(args.checkpoint, args.out)
    print(f"{parameter_count(model)} parameters, {os.path.getsize(args.out)} bytes", flush=True)

    m = onnx.load(args.out)
    print("opset", m.opset_import[0].version, "inputs", [i.name for i in m.graph.input],
          "outputs", [o.name for o in m.graph.output])
    if args.harness:
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, "g.wav")
            mono = render_groove(wav)
            r = subprocess.run([args.harness, "frames", wav], check=True, capture_output=True, text=True)
            engine = json.loads(r.stdout)
        beat, down = run_chunked(model, logmel.log_mel(mono))
        db = np.max(np.abs(np.array(engine["beat"]) - beat))
        dd = np.max(np.abs(np.array(engine["downbeat"]) - down))
        print(f"engine vs PyTorch over {len(beat)} frames: max |d beat| {db:.2e}, max |d downbeat| {dd:.2e}")
        if not (db < 1e-3 and dd < 1e-3):
            sys.exit("ONNX Runtime and PyTorch disagree")


if __name__ == "__main__":
    main()
