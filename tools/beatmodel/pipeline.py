#!/usr/bin/python3
"""The whole pipeline on held-out songs: runs the harness's `analyse` on each song's audio
and checks tempo, meter and the 1 against the song's MIDI annotations.

- tempo: within 4 % of the song's median beat tempo, or within the range of its local
  tempi (songs change tempo on purpose);
- meter: 3 for songs in 3, 4 for songs in 4; a song in 2 may be read in 4 or in 2; a song in
  6/8 (two dotted quarters to the bar) may also be read as 3/4 in quarters, which keeps every
  bar line where it is, at one and a half times its dotted-quarter tempo;
- the 1: the first analysed downbeat lies within 70 ms of an annotated downbeat.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
from collections import defaultdict

import numpy as np


def judge(song, a):
    beats, downs = song["beats"], song["downbeats"]
    meta = json.loads(str(song["meta"]))
    per_bar = meta["per_bar"]
    if a.get("error") or len(a.get("beats", [])) < 2 or not a.get("tempo"):
        return False, False, False
    meter = int(a["beatsPerBar"])
    six_eight_as_three = per_bar == 2 and meta["time"] in ("3", "3/4") and meter == 3
    local = 60.0 / np.diff(beats) * (1.5 if six_eight_as_three else 1.0)
    median = float(np.median(local))
    tempo = float(a["tempo"])
    tempo_ok = abs(tempo / median - 1.0) < 0.04 or local.min() * 0.98 <= tempo <= local.max() * 1.02
    meter_ok = meter == per_bar or (per_bar == 2 and meter in (2, 4)) or six_eight_as_three
    one = int(a["one"])
    first = a["beats"][one] if one < len(a["beats"]) else None
    one_ok = first is not None and float(np.min(np.abs(downs - first))) <= 0.07
    return tempo_ok, meter_ok, one_ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("harness")
    ap.add_argument("data", help="folder of held-out .npz songs")
    ap.add_argument("audio", help="folder of the same songs as .wav (material.py --audio)")
    args = ap.parse_args()
    songs = []
    for p in sorted(glob.glob(os.path.join(args.data, "*.npz"))):
        wav = os.path.join(args.audio, os.path.basename(p)[:-4] + ".wav")
        if os.path.exists(wav):
            songs.append((p, wav))
    # One run for all songs: the model loads once.
    out = subprocess.run([args.harness, "analyse"] + [w for _, w in songs], capture_output=True, text=True).stdout
    analyses = json.loads(out) if songs else []
    if isinstance(analyses, dict):
        analyses = [analyses]
    rows = []
    for (p, _), a in zip(songs, analyses):
        song = np.load(p)
        meta = json.loads(str(song["meta"]))
        ok = judge(song, a)
        rows.append((meta, ok, a))
        if not all(ok):
            print(f"{os.path.basename(p)} {meta['family']} {meta['time']} drums={meta['drums']} "
                  f"bpm {meta['bpm']:.1f}: tempo {a.get('tempo', 0):.2f} in {a.get('beatsPerBar')} "
                  f"ok={ok} {a['notes'][0] if a.get('notes') else a.get('error')}", flush=True)
    if not rows:
        sys.exit("no songs with audio")
    right = [all(ok) for _, ok, _ in rows]
    parts = np.array([ok for _, ok, _ in rows], dtype=float)
    print(f"{len(rows)} held-out songs: tempo {parts[:, 0].mean():.1%}, meter {parts[:, 1].mean():.1%}, "
          f"the 1 {parts[:, 2].mean():.1%}; all three right on {np.mean(right):.1%}")
    groups = defaultdict(list)
    for (m, ok, _), r in zip(rows, right):
        groups[f"time {m['time']}, drums {m['drums']}"].append(r)
    for k, v in sorted(groups.items()):
        print(f"  {k:28s} n={len(v):3d} right {np.mean(v):.1%}")


if __name__ == "__main__":
    main()
