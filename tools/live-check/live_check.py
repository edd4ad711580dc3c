#!/usr/bin/env python3
"""Sends a click track through Tactora's real send into the Live Set open in Ableton Live
and prints what Live holds against what was sent: the warp markers, the clip's start and
end, the bar its 1 lands on, the meter, warping and warp mode.

The click track is generated here with its beats known exactly (one accented click on
every 1), so the check is about the link to Live, not about finding beats. Before you run
it: open an empty Live Set, stop Live, click bar 1 in the Arrangement, and have the
Tactora control surface chosen (see README.md).

usage: live_check.py --harness PATH [--port 9927] [--tempo 120] [--meter 4] [--bars 16]
                     [--folder DIR]
Exit 0 when Live holds what was sent, 1 when it holds something else or nothing came.
"""
import argparse
import json
import math
import os
import struct
import subprocess
import sys
import wave

RATE = 44100
LEAD_IN_BEATS = 1.5  # audio before the 1: the clip's start marker is then -1.5


def click_track(path, tempo, meter, bars):
    """A mono 16-bit WAV: silence, then a click on every beat (higher on the 1). Returns
    the beat times in seconds."""
    beat = 60.0 / tempo
    beats = [LEAD_IN_BEATS * beat + i * beat for i in range(bars * meter)]
    length = int((beats[-1] + 2 * beat) * RATE)
    samples = bytearray(2 * length)
    for i, t in enumerate(beats):
        pitch = 1760.0 if i % meter == 0 else 880.0
        start = int(t * RATE)
        for n in range(int(0.03 * RATE)):
            if start + n < length:
                v = int(20000 * math.exp(-n / (0.006 * RATE)) * math.sin(2 * math.pi * pitch * n / RATE))
                struct.pack_into("<h", samples, 2 * (start + n), v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(samples))
    return beats, length


def analysis(path, beats, length, tempo, meter):
    """The harness's JSON of an analysis whose grid is the click track's own."""
    return {"file": path, "sampleRate": float(RATE), "lengthInSamples": length, "numChannels": 1,
            "needsWav": False, "kind": 0, "tempo": tempo, "beatsPerBar": meter, "one": 0,
            "otherOne": 0, "steady": True, "machineTimed": True, "beats": beats}


def row(what, sent, held, same):
    print("  %-14s %-22s %-22s %s" % (what, sent, held, "ok" if same else "DIFFERS"))
    return same


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--harness", required=True, help="the tactora-harness program of a Tactora build")
    parser.add_argument("--port", type=int, default=9927)
    parser.add_argument("--tempo", type=float, default=120.0)
    parser.add_argument("--meter", type=int, choices=(3, 4), default=4)
    parser.add_argument("--bars", type=int, default=16)
    parser.add_argument("--folder", default=os.path.join(os.path.expanduser("~"), "Music", "Tactora", "Live check"))
    args = parser.parse_args()

    os.makedirs(args.folder, exist_ok=True)
    audio = os.path.join(args.folder, "Tactora click %g BPM in %d.wav" % (args.tempo, args.meter))
    beats, length = click_track(audio, args.tempo, args.meter, args.bars)
    grid = os.path.join(args.folder, "click.json")
    with open(grid, "w") as f:
        json.dump(analysis(audio, beats, length, args.tempo, args.meter), f)

    # One warp marker a bar, as SEND TO ABLETON with "every bar" sends them.
    run = subprocess.run([args.harness, "send", grid, "--port", str(args.port), "--spacing", "bar", "--reply"],
                         capture_output=True, text=True, timeout=180)
    lines = run.stdout.splitlines()
    print("Tactora says: %s" % (lines[0] if lines else run.stderr.strip()))
    if len(lines) < 2:
        return 1
    answer = json.loads(lines[1])
    held = answer.get("held")
    if not answer.get("ok") or not isinstance(held, dict):
        print("Live didn't take the clip: %s" % answer.get("error", "no answer"))
        return 1

    beat = 60.0 / args.tempo
    start = -LEAD_IN_BEATS
    end = (length / RATE - beats[0]) / beat
    one_bar = 2  # a bar of lead-in after bar 1, where you clicked
    asked = "%d/4" % args.meter
    print("\n  %-14s %-22s %-22s" % ("", "sent", "Live holds"))
    same = all([
        row("warp markers", answer.get("total"), answer.get("markers"), answer.get("markers") == answer.get("total")),
        row("warping", True, held.get("warping"), held.get("warping") is True),
        row("warp mode", "4 (Complex)", held.get("warp_mode"), held.get("warp_mode") == 4),
        row("start", "%.4f" % start, "%.4f" % held.get("start", float("nan")), abs(held.get("start", 1e9) - start) < 1e-3),
        row("end", "%.4f" % end, "%.4f" % held.get("end", float("nan")), abs(held.get("end", 1e9) - end) < 1e-3),
        row("the 1's bar", one_bar, answer.get("one_bar"), answer.get("one_bar") == one_bar),
        row("meter", asked, answer.get("signature"), answer.get("signature") == asked),
    ])
    if answer.get("differs"):
        print("\nThe script found Live holding otherwise: %s." % ", ".join(answer["differs"]))
    print("\n%s" % ("Live holds what was sent." if same and not answer.get("differs")
                    else "Live holds something else than was sent: see above, and Live's Log.txt."))
    return 0 if same and not answer.get("differs") else 1


if __name__ == "__main__":
    sys.exit(main())
