#!/usr/bin/python3
"""The whole pipeline on held-out songs: runs the harness's `analyse` on each song's audio
and checks tempo, meter and the 1 against the song's MIDI annotations, and the analysed
beats and downbeats by mir_eval's F-measure (+-70 ms).

- tempo: within 4 % of the song's median beat tempo, or within the range of its local
  tempi (songs change tempo on purpose);
- meter: 3 for songs in 3, 4 for songs in 4; a song in 2 may be read in 4 or in 2; a song in
  6/8 (two dotted quarters to the bar) may also be read as 3/4 in quarters, which keeps every
  bar line where it is, at one and a half times its dotted-quarter tempo; songs that change
  meter, or count 5 or more to the bar, have no meter the analysis can give and are not
  judged on meter or the 1;
- the 1: the first analysed downbeat lies within 70 ms of an annotated downbeat, or, before
  the first one, of a labelled beat a whole number of bars before it (not judged where the
  song's bar lines are unknown);
- speech: right when the analysis finds no beat or calls it speech, never a steady grid.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
from collections import defaultdict

import numpy as np


def on_a_bar_line(beats, downs, per_bar, t, tolerance=0.07):
    """True when time t lies on one of the song's bar lines. Bars before the first annotated
    downbeat (a lead-in, a pickup, bar lines that kick and bass moved) carry no annotation,
    yet a steady grid's first 1 often falls there: those are counted back in labelled beats,
    and before the first labelled beat in beats of its first gap."""
    if float(np.min(np.abs(downs - t))) <= tolerance:
        return True
    if t >= downs[0] or len(beats) < 2:
        return False
    first = int(np.argmin(np.abs(beats - downs[0])))
    gap = beats[1] - beats[0]
    back = int(np.ceil((beats[0] - t) / gap)) + 1 if t < beats[0] else 0
    times = np.concatenate([beats[0] - gap * np.arange(back, 0, -1), beats[:first]])
    if not len(times):
        return False
    places = np.arange(-len(times), 0)
    k = int(np.argmin(np.abs(times - t)))
    return bool(abs(times[k] - t) <= tolerance and places[k] % per_bar == 0)


def judge(song, a):
    """(tempo, meter, the 1): each True or False, meter and the 1 None when not judged."""
    beats, downs = song["beats"], song["downbeats"]
    meta = json.loads(str(song["meta"]))
    per_bar = meta["per_bar"]
    judged = per_bar is not None and 2 <= per_bar <= 4
    one_judged = judged and meta.get("downbeats_known", True) and len(downs) > 0
    if a.get("error") or len(a.get("beats", [])) < 2 or not a.get("tempo"):
        return False, False if judged else None, False if one_judged else None
    meter = int(a["beatsPerBar"])
    six_eight_as_three = per_bar == 2 and meta["time"] in ("3", "3/4", "6/8") and meter == 3
    local = 60.0 / np.diff(beats) * (1.5 if six_eight_as_three else 1.0)
    median = float(np.median(local))
    tempo = float(a["tempo"])
    # Plain bools: the all-right count tells a wrong reading by `is False`, which numpy's False is not.
    tempo_ok = bool(abs(tempo / median - 1.0) < 0.04 or local.min() * 0.98 <= tempo <= local.max() * 1.02)
    meter_ok = (meter == per_bar or (per_bar == 2 and meter in (2, 4)) or six_eight_as_three) if judged else None
    one = int(a["one"])
    first = a["beats"][one] if one < len(a["beats"]) else None
    one_ok = (first is not None and on_a_bar_line(np.asarray(beats), np.asarray(downs), per_bar, first)) \
        if one_judged else None
    return tempo_ok, meter_ok, one_ok


def f_measures(song, a):
    """(beat F, downbeat F or None) of the analysed grid against the labels."""
    import mir_eval  # training-only package: the judging above needs none
    meta = json.loads(str(song["meta"]))
    beats = np.array(a.get("beats", []) if not a.get("error") else [], dtype=float)
    fb = mir_eval.beat.f_measure(mir_eval.beat.trim_beats(song["beats"]), mir_eval.beat.trim_beats(beats), 0.07)
    if not meta.get("downbeats_known", True) or len(song["downbeats"]) == 0:
        return fb, None
    per = int(a.get("beatsPerBar") or 4)
    downs = beats[int(a.get("one", 0)) % per::per] if len(beats) else beats
    fd = mir_eval.beat.f_measure(mir_eval.beat.trim_beats(song["downbeats"]), mir_eval.beat.trim_beats(downs), 0.07)
    return fb, fd


def speech_ok(a):
    """Speech must come back as speech or as no beat at all, never as a steady grid."""
    return bool(a.get("error")) or int(a.get("kind", 0)) == 2 or not a.get("steady", False) \
        or len(a.get("beats", [])) < 2


def share(values):
    v = [x for x in values if x is not None]
    return (f"{np.mean(v):.1%}" if v else "-") + (f" of {len(v)}" if len(v) != len(values) else "")


def mean(values):
    v = [x for x in values if x is not None]
    return f"{np.mean(v):.3f}" if v else "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("harness")
    ap.add_argument("data", help="folder of held-out .npz songs")
    ap.add_argument("audio", help="folder of the same songs as .wav (written with --audio)")
    args = ap.parse_args()
    songs = []
    for p in sorted(glob.glob(os.path.join(args.data, "*.npz"))):
        wav = os.path.join(args.audio, os.path.basename(p)[:-4] + ".wav")
        if os.path.exists(wav):
            songs.append((p, wav))
    if not songs:
        sys.exit("no songs with audio")
    # One run for all songs: the model loads once.
    out = subprocess.run([args.harness, "analyse"] + [w for _, w in songs], capture_output=True, text=True).stdout
    analyses = json.loads(out)
    if isinstance(analyses, dict):
        analyses = [analyses]
    rows, readings = [], []
    for (p, _), a in zip(songs, analyses):
        song = np.load(p)
        meta = json.loads(str(song["meta"]))
        name = os.path.basename(p)
        if meta.get("speech"):
            ok = speech_ok(a)
            readings.append(ok)
            print(f"{name} speech {meta['engine']} {meta['voice']} {meta['seconds']:.0f} s: kind {a.get('kind')} "
                  f"steady {a.get('steady')} tempo {a.get('tempo', 0):.1f} {'right' if ok else 'WRONG'} "
                  f"{a['notes'][0] if a.get('notes') else a.get('error')}", flush=True)
            continue
        ok = judge(song, a)
        fb, fd = f_measures(song, a)
        rows.append((meta, ok, fb, fd))
        if False in ok:
            print(f"{name} {meta['family']} {meta.get('song', '')} {meta['time']} drums={meta['drums']} "
                  f"bpm {meta['bpm']:.1f}: tempo {a.get('tempo', 0):.2f} in {a.get('beatsPerBar')} ok={ok} "
                  f"beat F {fb:.2f} {a['notes'][0] if a.get('notes') else a.get('error')}", flush=True)
    if readings:
        print(f"{len(readings)} speech readings: {sum(readings)} came back as speech or without a beat, "
              f"{len(readings) - sum(readings)} with a steady grid")
    if not rows:
        return
    parts = list(zip(*[ok for _, ok, _, _ in rows]))
    right = [all(x is not False for x in ok) for _, ok, _, _ in rows]
    print(f"{len(rows)} held-out songs: tempo {share(parts[0])}, meter {share(parts[1])}, the 1 {share(parts[2])}; "
          f"all judged right on {np.mean(right):.1%}; beat F {mean([r[2] for r in rows])}, "
          f"downbeat F {mean([r[3] for r in rows])}")
    for key in ("drums", "family", "time"):
        groups = defaultdict(list)
        for (m, ok, fb, fd), r in zip(rows, right):
            groups[f"{key} {m.get(key)}"].append((ok, fb, fd, r))
        for k, v in sorted(groups.items()):
            ok = list(zip(*[x[0] for x in v]))
            print(f"  {k:28s} n={len(v):3d} tempo {share(ok[0])}, meter {share(ok[1])}, the 1 {share(ok[2])}, "
                  f"all right {np.mean([x[3] for x in v]):.1%}, beat F {mean([x[1] for x in v])}, "
                  f"downbeat F {mean([x[2] for x in v])}")


if __name__ == "__main__":
    main()
