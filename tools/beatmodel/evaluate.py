#!/usr/bin/python3
"""Held-out scores: the model alone with the engine's plain peak picking, mir_eval F-measure
at +-70 ms (beats before 5 s left out, as mir_eval does by default)."""
import argparse
import glob
import os
import sys
from collections import defaultdict

import mir_eval
import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model import load, pick_peaks  # noqa: E402
from train import Song, run_chunked  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("data", help="folder of held-out .npz songs")
    ap.add_argument("--threads", type=int, default=6)
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    model = load(args.checkpoint)
    rows = []
    for p in sorted(glob.glob(os.path.join(args.data, "*.npz"))):
        try:
            song = Song(p)
        except Exception:
            continue
        beat, down = run_chunked(model, song.spect)
        tb, td = mir_eval.beat.trim_beats(song.beats), mir_eval.beat.trim_beats(song.downbeats)
        fb = mir_eval.beat.f_measure(tb, mir_eval.beat.trim_beats(pick_peaks(beat)), 0.07)
        fd = mir_eval.beat.f_measure(td, mir_eval.beat.trim_beats(pick_peaks(down)), 0.07)
        rows.append((song.meta, fb, fd))
    hours = sum(m["seconds"] for m, _, _ in rows) / 3600
    print(f"{len(rows)} held-out songs, {hours:.2f} h, "
          f"{len({m['family'] for m, _, _ in rows})} groove files never seen in training")
    print(f"beat F {np.mean([r[1] for r in rows]):.4f}  downbeat F {np.mean([r[2] for r in rows]):.4f}")
    for key in ("family", "time", "drums", "soundfont"):
        groups = defaultdict(list)
        for m, fb, fd in rows:
            groups[str(m[key])].append((fb, fd))
        print(f"by {key}:")
        for k, v in sorted(groups.items()):
            a = np.array(v)
            print(f"  {k:28s} n={len(v):3d} beat F {a[:, 0].mean():.3f} downbeat F {a[:, 1].mean():.3f}")


if __name__ == "__main__":
    main()
