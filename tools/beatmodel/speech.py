#!/usr/bin/python3
"""Speech as material without beats: readings by espeak-ng, flite and festival, with many
voices, rates, pitches and pauses between sentences, through the same room, EQ and lossy
round trip as the music. Held-out readings use other texts and other voices.

Writes OUT/<split>/<name>.npz with empty 'beats' and 'downbeats' and meta speech true.
"""
import argparse
import glob
import gzip
import json
import os
import random
import re
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import composed  # noqa: E402
import logmel  # noqa: E402

RATE = composed.RATE
TEXTS = {
    "train": sorted(glob.glob("/usr/share/common-licenses/*")),
    "heldout": ["/usr/share/doc/abcmidi/abcguide.txt.gz", "/usr/share/doc/pianobooster/faq.md",
                "/usr/share/doc/pianobooster/README.md", "/usr/share/doc/pianobooster/pianohints.md"],
}
VOICES = {
    "train": {
        "espeak-ng": ["en", "en-us", "en-gb-scotland", "en-029", "de", "fr", "es", "it", "nl", "pt", "pl", "sv",
                      "da", "nb", "ru", "el", "tr", "id", "cy", "is"],
        "flite": ["kal", "kal16", "slt"],
        "festival": ["kal_diphone", "cmu_us_slt_arctic_hts"],
    },
    "heldout": {
        "espeak-ng": ["fi", "hu", "cs", "ro", "en-gb-x-rp"],
        "flite": ["awb", "rms"],
        "festival": ["ked_diphone"],
    },
}
ESPEAK_VARIANTS = {
    "train": ["m1", "m2", "m3", "m4", "m5", "m6", "f1", "f2", "f3", "f4", "klatt", "klatt2", "croak", "whisper",
              "Andy", "Annie", "Denis", "Gene", "Jacky", "Lee", "Mario", "Michael", "Mr serious", "Storm"],
    "heldout": ["m7", "f5", "klatt3", "Alex", "Andrea", "Henrique", "Tweaky"],
}


def sentences(path):
    """The sentences of a text file: lines joined, runs of symbols dropped."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", errors="replace") as fh:
        text = fh.read()
    text = re.sub(r"[#*_=<>`|\[\]{}\\~^]+", " ", text)
    text = re.sub(r"\s+", " ", text)
    parts = re.split(r"(?<=[.!?;:])\s+", text)
    return [p.strip() for p in parts if len(re.findall(r"[A-Za-z]{2,}", p)) >= 3]


def passage(rng, split, seconds):
    text = rng.choice([t for t in TEXTS[split] if os.path.exists(t)])
    lines = sentences(text)
    start = rng.randrange(max(1, len(lines) - 5))
    words, out = int(seconds * 2.6), []
    for s in lines[start:] + lines[:start]:
        out.append(s)
        if sum(len(x.split()) for x in out) >= words:
            break
    return os.path.basename(text), out


def say(engine, voice, text, rng, split, tmp):
    """One sentence as mono float audio at 22050 Hz."""
    raw, wav = os.path.join(tmp, "t.txt"), os.path.join(tmp, "s.wav")
    with open(raw, "w") as fh:
        fh.write(text + "\n")
    if engine == "espeak-ng":
        cmd = ["espeak-ng", "-v", voice, "-s", str(rng.randint(110, 240)), "-p", str(rng.randint(15, 85)),
               "-g", str(rng.randint(0, 12)), "-w", wav, "-f", raw]
    elif engine == "flite":
        cmd = ["flite", "-voice", voice, "--setf", f"duration_stretch={rng.uniform(0.75, 1.4):.2f}",
               "--setf", f"int_f0_target_mean={rng.uniform(80, 220):.0f}", "-f", raw, "-o", wav]
    else:
        cmd = ["text2wave", "-eval", f"(voice_{voice})",
               "-eval", f"(Parameter.set 'Duration_Stretch {rng.uniform(0.75, 1.4):.2f})", "-o", wav, raw]
    subprocess.run(cmd, check=True, capture_output=True, timeout=300)
    low = os.path.join(tmp, "low.wav")
    subprocess.run(["sox", "-q", wav, "-c", "1", "-r", str(RATE), low], check=True, capture_output=True, timeout=300)
    return composed.read_wav(low)[0]


def make_one(job):
    index, split, seed, target, wav = job
    rng = random.Random(seed)
    if os.path.exists(target) and not wav:
        return None
    engine = rng.choices(["espeak-ng", "flite", "festival"], weights=[6, 2, 2])[0]
    voice = rng.choice(VOICES[split][engine])
    if engine == "espeak-ng" and rng.random() < 0.7:
        voice += "+" + rng.choice(ESPEAK_VARIANTS[split])
    text, lines = passage(rng, split, rng.uniform(30, 100))
    pause = rng.choice([(0.05, 0.3), (0.2, 0.8), (0.4, 1.6)])
    pieces = []
    try:
        with tempfile.TemporaryDirectory() as tmp:
            for line in lines:
                pieces.append(say(engine, voice, line, rng, split, tmp))
                pieces.append(np.zeros(int(rng.uniform(*pause) * RATE), np.float32))
        mono, how = composed.colour(np.concatenate(pieces), rng)
    except (subprocess.SubprocessError, OSError, RuntimeError, ValueError) as e:
        return ("speech failed", f"{engine} {voice}: {e}")
    if wav:
        composed.write_wav(wav, mono)
    meta = {"family": "speech", "speech": True, "engine": engine, "voice": voice, "text": text, "per_bar": 0,
            "drums": False, "seconds": len(mono) / RATE, "downbeats_known": True, **how}
    np.savez(target, spect=logmel.log_mel(mono).astype(np.float16), beats=np.zeros(0), downbeats=np.zeros(0),
             meta=json.dumps(meta))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--split", choices=["train", "heldout"], required=True)
    ap.add_argument("--readings", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=37)
    ap.add_argument("--audio", help="also keep each reading as WAV in this folder")
    args = ap.parse_args()
    out = os.path.join(args.out, "train" if args.split == "train" else "heldout-speech")
    os.makedirs(out, exist_ok=True)
    if args.audio:
        os.makedirs(args.audio, exist_ok=True)
    rng = random.Random(args.seed + (0 if args.split == "train" else 1))
    base = 200000 if args.split == "train" else 250000
    jobs = [(base + i, args.split, rng.randrange(1 << 30), os.path.join(out, f"{base + i:06d}.npz"),
             os.path.join(args.audio, f"{base + i:06d}.wav") if args.audio else None) for i in range(args.readings)]
    failed = composed.run_jobs(make_one, jobs, args.jobs)
    print(f"done, {len(jobs) - len(failed)} readings, {len(failed)} failed", flush=True)

if __name__ == "__main__":
    main()
