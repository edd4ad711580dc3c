#!/usr/bin/python3
"""Moves the output biases so that the engine's fixed peak threshold (logit 0) gives the
best F-measures on the validation songs (songs not trained on). The positive-class weights
of the loss lift the logits; this takes that back out. The beat offset also answers for
the validation speech readings: lifting it must not give speech a grid's worth of peaks."""
import argparse
import glob
import os
import sys

import mir_eval
import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model import load, pick_peaks  # noqa: E402
from train import FEWEST_PEAKS, Song, run_chunked  # noqa: E402

OFFSETS = np.arange(-4.0, 2.01, 0.25)


def best_offset(curves, refs, speech=()):
    """(offset, score, score at 0): score is the mean F-measure over curves against refs,
    less half the share of speech curves that still give FEWEST_PEAKS peaks."""
    scores = []
    for off in OFFSETS:
        f = [mir_eval.beat.f_measure(mir_eval.beat.trim_beats(r), mir_eval.beat.trim_beats(pick_peaks(c + off)), 0.07)
             for c, r in zip(curves, refs)]
        heard = [len(pick_peaks(c + off)) >= FEWEST_PEAKS for c in speech]
        scores.append(np.mean(f) - (0.5 * np.mean(heard) if heard else 0.0))
    i = int(np.argmax(scores))
    return float(OFFSETS[i]), scores[i], scores[int(np.flatnonzero(OFFSETS == 0)[0])]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("data", help="the material folder (validation: the files of train/ whose number is a multiple of 20)")
    ap.add_argument("out")
    ap.add_argument("--threads", type=int, default=6)
    ap.add_argument("--beat-lower", type=float, default=0.0,
                    help="lower the beat offset by this much below the F-best one: the full-track tracker "
                         "follows the gaps between peaks above 0, and on composed music the eighths' peaks "
                         "that still cross it pull it to the double tempo")
    ap.add_argument("--downbeat-raise", type=float, default=0.0,
                    help="raise the downbeat offset by this much above the F-best one: the meter and the 1 "
                         "weigh the downbeat strengths at every beat, not only at its peaks")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    model = load(args.checkpoint)
    songs = []
    for p in sorted(glob.glob(os.path.join(args.data, "train", "*.npz"))):
        if int(os.path.basename(p)[:-4]) % 20 == 0:
            songs.append(Song(p))
    outs = [run_chunked(model, s.spect) for s in songs]
    music = [(o, s) for o, s in zip(outs, songs) if not s.speech]
    speech = [o[0] for o, s in zip(outs, songs) if s.speech]
    ob, fb, fb0 = best_offset([o[0] for o, _ in music], [s.beats for _, s in music], speech)
    bars = [(o, s) for o, s in music if s.dmask]
    od, fd, fd0 = best_offset([o[1] for o, _ in bars], [s.downbeats for _, s in bars])
    print(f"{len(music)} validation songs, {len(speech)} speech readings: beat offset {ob:+.2f} "
          f"(score {fb0:.4f} -> {fb:.4f}), downbeat offset {od:+.2f} (F {fd0:.4f} -> {fd:.4f})"
          + (f"; beat offset lowered to {ob - args.beat_lower:+.2f}" if args.beat_lower else "")
          + (f"; downbeat offset raised to {od + args.downbeat_raise:+.2f}" if args.downbeat_raise else ""))
    with torch.no_grad():
        model.out.bias[0] += ob - args.beat_lower
        model.out.bias[1] += od + args.downbeat_raise
    torch.save(model.state_dict(), args.out)


if __name__ == "__main__":
    main()
