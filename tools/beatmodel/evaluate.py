#!/usr/bin/python3
"""Held-out scores: the model alone with the engine's plain peak picking, mir_eval F-measure
at +-70 ms (beats before 5 s left out, as mir_eval does by default). Songs whose bar lines
are unknown count for the beat only; speech readings count their beat peaks instead."""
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
from train import FEWEST_PEAKS, Song, run_chunked  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("data", help="folder of held-out .npz songs")
    ap.add_argument("--threads", type=int, default=6)
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    model = load(args.checkpoint)
    rows, speech = [], []
    for p in sorted(glob.glob(os.path.join(args.data, "*.npz"))):
        try:
            song = Song(p)
        except Exception:
            continue
        beat, down = run_chunked(model, song.spect)
        if song.speech:
            speech.append((song.meta, len(pick_peaks(beat)), song.meta["seconds"]))
            continue
        tb, td = mir_eval.beat.trim_beats(song.beats), mir_eval.beat.trim_beats(song.downbeats)
        fb = mir_eval.beat.f_measure(tb, mir_eval.beat.trim_beats(pick_peaks(beat)), 0.07)
        fd = mir_eval.beat.f_measure(td, mir_eval.beat.trim_beats(pick_peaks(down)), 0.07) if song.dmask else None
        rows.append((song.meta, fb, fd))
    if speech:
        heard = sum(n >= FEWEST_PEAKS for _, n, _ in speech)
        print(f"{len(speech)} speech readings: {heard} with {FEWEST_PEAKS} or more beat peaks; "
              f"peaks per minute {np.mean([60 * n / s for _, n, s in speech]):.1f}")
    if not rows:
        return
    hours = sum(m["seconds"] for m, _, _ in rows) / 3600
    known = [r[2] for r in rows if r[2] is not None]
    print(f"{len(rows)} held-out songs, {hours:.2f} h, {len({m['family'] for m, _, _ in rows})} families "
          f"never seen in training; {len(rows) - len(known)} with unknown bar lines")
    print(f"beat F {np.mean([r[1] for r in rows]):.4f}  downbeat F {np.mean(known):.4f}")
    for key in ("family", "time", "drums", "soundfont", "breathing"):
        groups = defaultdict(list)
        for m, fb, fd in rows:
            groups[str(m.get(key))].append((fb, fd))
        print(f"by {key}:")
        for k, v in sorted(groups.items()):
            d = [x[1] for x in v if x[1] is not None]
            print(f"  {k:28s} n={len(v):3d} beat F {np.mean([x[0] for x in v]):.3f} "
                  f"downbeat F {np.mean(d) if d else float('nan'):.3f}")


if __name__ == "__main__":
    main()
