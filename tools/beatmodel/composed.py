#!/usr/bin/python3
"""Material from composed songs: each song of sources.py rendered several times, as
written and with its drums muted, some copies with a tempo that breathes (rubato,
ritardando, accelerando, held notes stretched), through many soundfonts and drum kits,
with random reverb, EQ and level and, on part of them, a lossy round trip.

Writes OUT/<split>/<name>.npz like material.py ('spect', 'beats', 'downbeats', 'meta');
songs whose downbeats are unknown carry meta downbeats_known false. OUT/composed.json
lists every song with its labels' origin, or the reason it was left out.
"""
import argparse
import json
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import wave
from multiprocessing import Pool

import mido
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import logmel  # noqa: E402
import midilabels  # noqa: E402
from material import write_wav  # noqa: E402
from onetempo import one_tempo  # noqa: E402
import sources  # noqa: E402

RATE = 22050
GM_FONTS = [
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3",
    "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
    "/usr/share/sounds/sf2/sf_GMbank.sf2",
    "/usr/share/sounds/sf2/OPL-3_FM_128M.sf2",
]
# Drum kits of their own (one preset each, bank 0), played on a melodic channel.
KIT_FONTS = ["/usr/share/sounds/sf2/Black_Pearl_4_LV2.sf2", "/usr/share/sounds/sf2/Red_Zeppelin_4_LV2.sf2"]
# The csound bank's kits: standard, room, power, electronic, TR 808, jazz, brush.
GM_KITS = [0, 8, 16, 24, 25, 32, 40]
# Track names of drums in LMMS projects: instruments there are named by their sample.
DRUM_NAMES = re.compile(r"drum|kick|snare|snr|hat|\bhh|clap|crash|ride|\btom|rim|perc|cymbal|shaker|kik|"
                        r"\bbd\b|bassdrum|cowbell|conga|\bcga|bongo|tamb|sidestick|\bbeat\b|^[ks]_")


# --- MIDI editing -----------------------------------------------------------------------

def absolute(mid):
    """Every track as [(tick, message)]."""
    out = []
    for track in mid.tracks:
        tick, events = 0, []
        for msg in track:
            tick += msg.time
            events.append((tick, msg))
        out.append(events)
    return out


def rebuild(mid, tracks):
    new = mido.MidiFile(type=mid.type if mid.type != 0 or len(tracks) == 1 else 1, ticks_per_beat=mid.ticks_per_beat)
    for events in tracks:
        track, last = mido.MidiTrack(), 0
        for tick, msg in sorted(events, key=lambda e: e[0]):
            track.append(msg.copy(time=tick - last))
            last = tick
        new.tracks.append(track)
    return new


def is_drum(msg):
    return hasattr(msg, "channel") and msg.channel == 9


def without_drums(mid):
    return rebuild(mid, [[(t, m) for t, m in tr if not is_drum(m)] for tr in absolute(mid)])


def drums_only(mid, melodic_program=None):
    """The drum channel alone; melodic_program moves it onto a plain channel playing that
    program (a kit font's single preset), since the drum channel asks for bank 128."""
    tracks = []
    for tr in absolute(mid):
        events = []
        for t, m in tr:
            if m.is_meta:
                if m.type in ("set_tempo", "time_signature", "end_of_track"):
                    events.append((t, m))
            elif is_drum(m) and m.type != "program_change":
                events.append((t, m.copy(channel=0) if melodic_program is not None else m))
        tracks.append(events)
    if melodic_program is not None:
        tracks[0].append((0, mido.Message("program_change", channel=0, program=melodic_program)))
    return rebuild(mid, tracks)


def with_kit(mid, program):
    """The drum channel switched to another kit of the font's drum bank."""
    tracks = [[(t, m) for t, m in tr if not (is_drum(m) and m.type == "program_change")] for tr in absolute(mid)]
    tracks[0].append((0, mido.Message("program_change", channel=9, program=program)))
    return rebuild(mid, tracks)


def breathing(rng, beats, downs, per_bar):
    """A tempo factor for each beat interval (above 1 is faster): slow waves of rubato,
    ritardandos into phrase ends and at the end, now and then an accelerando or a slowing
    that stays, and held notes stretched at a few phrase ends."""
    n = len(beats)
    i = np.arange(n, dtype=float)
    f = np.ones(n)
    if rng.random() < 0.8:
        a = rng.uniform(0.02, 0.09)
        f *= np.exp(a * np.sin(2 * np.pi * i / rng.uniform(6, 32) + rng.uniform(0, 6.3))
                    + 0.5 * a * np.sin(2 * np.pi * i / rng.uniform(3, 9) + rng.uniform(0, 6.3)))
    index = {b: k for k, b in enumerate(beats)}
    bar_starts = [index[d] for d in (downs or []) if d in index]
    if not bar_starts:
        bar_starts = list(range(0, n, per_bar or 4))
    phrase_len = rng.choice([4, 8])
    phrase_ends = [s for j, s in enumerate(bar_starts) if j and j % phrase_len == 0]
    span = per_bar or 4
    for s in phrase_ends:
        if rng.random() < 0.25:
            r = rng.uniform(0.72, 0.9)
            for k in range(span):
                j = s - span + k
                if 0 <= j < n:
                    f[j] *= 1 + (r - 1) * (k + 1) / span
    if rng.random() < 0.3 and n > 16 * span:
        start = rng.randrange(4 * span, n - 8 * span)
        length = rng.randint(4, 8) * span
        target = rng.uniform(1.08, 1.2) if rng.random() < 0.6 else rng.uniform(0.85, 0.93)
        ramp = np.clip((i - start) / length, 0, 1)
        f *= 1 + (target - 1) * ramp
    if rng.random() < 0.6:
        length = min(n, rng.randint(2, 4) * span)
        r = rng.uniform(0.55, 0.8)
        f[n - length:] *= 1 + (r - 1) * np.linspace(1.0 / length, 1.0, length)
    if phrase_ends and rng.random() < 0.4:
        for s in rng.sample(phrase_ends, min(len(phrase_ends), rng.randint(1, 3))):
            if s - 1 >= 0:
                f[s - 1] *= rng.uniform(0.33, 0.6)
    # A held note at most three times as long, no beat rushed by more than a third.
    return np.clip(f, 0.33, 1.35)


def midi_tempo(microseconds):
    """Microseconds per beat as a set_tempo event can hold them."""
    return max(1, min(int(round(microseconds)), 16777215))


def with_tempo_factors(mid, song, beats, factors):
    """A copy whose tempo in each beat interval is the written one times its factor."""
    changes = sorted(set([t for t, _ in song.tempos] + list(beats)))

    def written(t):
        tempo = 500000
        for tk, tp in song.tempos:
            if tk > t:
                break
            tempo = tp
        return tempo

    def factor(t):
        k = int(np.searchsorted(beats, t, side="right")) - 1
        return 1.0 if k < 0 or k >= len(factors) else float(factors[k])

    tracks = [[(t, m) for t, m in tr if m.type != "set_tempo"] for tr in absolute(mid)]
    for t in changes:
        tracks[0].append((t, mido.MetaMessage("set_tempo", tempo=midi_tempo(written(t) / factor(t)))))
    return rebuild(mid, tracks)


def slowed(mid, factor):
    """A copy played factor times as fast throughout (below 1 is slower): every tempo, and
    the default one a file without tempo events plays at."""
    tracks = [[(t, m.copy(tempo=midi_tempo(m.tempo / factor)) if m.type == "set_tempo" else m) for t, m in tr]
              for tr in absolute(mid)]
    if not any(m.type == "set_tempo" for tr in tracks for _, m in tr):
        tracks[0].insert(0, (0, mido.MetaMessage("set_tempo", tempo=midi_tempo(500000 / factor))))
    return rebuild(mid, tracks)


def slow_factor(rng, bpm, lowest=55.0, highest=90.0):
    """How much to slow a song of bpm so that it lands between lowest and highest BPM, at
    most to half its speed and by at least 15 %; None when no such tempo exists."""
    lo, hi = max(lowest, 0.5 * bpm), min(highest, 0.85 * bpm)
    return None if lo > hi else rng.uniform(lo, hi) / bpm


# --- Rendering --------------------------------------------------------------------------

def fluidsynth(mid, font, rng, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        path, raw = os.path.join(tmp, "s.mid"), os.path.join(tmp, "s.raw")
        one_tempo(mid).save(path)
        cmd = ["fluidsynth", "-ni", "-q", "-r", str(RATE), "-g", f"{rng.uniform(0.2, 0.6):.3f}", "-T", "raw",
               "-O", "float", "-R", rng.choice(["0", "1"]), "-C", rng.choice(["0", "1"]), *extra, "-F", raw, font, path]
        r = subprocess.run(cmd, capture_output=True, timeout=900)
        if r.returncode != 0 or not os.path.exists(raw):
            raise RuntimeError("fluidsynth failed: " + r.stderr.decode(errors="replace")[-200:])
        x = np.fromfile(raw, dtype="<f4")
    x = x[: len(x) // 2 * 2].reshape(-1, 2)
    return ((x[:, 0] + x[:, 1]) * np.float32(0.5)).astype(np.float32)


def render_midi(mid, rng, drums):
    """Mono audio at 22050 Hz and a description of the fonts. A quarter of the songs with
    drums take them from a drum-kit font, mixed in at a random level."""
    font = rng.choice(GM_FONTS)
    has_drums = drums and any(is_drum(m) for tr in mid.tracks for m in tr)
    if not drums:
        mid = without_drums(mid)
    kit = None
    if has_drums and rng.random() < 0.25:
        kit = rng.choice(KIT_FONTS)
        music = fluidsynth(without_drums(mid), font, rng)
        beat = fluidsynth(drums_only(mid, 0), kit, rng)
        n = max(len(music), len(beat))
        x = np.zeros(n, np.float32)
        x[:len(music)] += music
        x[:len(beat)] += beat * np.float32(10 ** (rng.uniform(-6, 4) / 20))
        return x, os.path.basename(font), os.path.basename(kit)
    if has_drums and font.endswith("sf_GMbank.sf2"):
        program = rng.choice(GM_KITS)
        mid, kit = with_kit(mid, program), f"kit {program}"
    return fluidsynth(mid, font, rng), os.path.basename(font), kit


def read_wav(path):
    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float32) / 32768.0
    return x.reshape(-1, channels).mean(axis=1).astype(np.float32), rate


def colour(mono, rng):
    """Room, EQ and level through sox, and for some a lossy round trip; returns the audio
    and what was done. The result keeps the input's timing sample for sample."""
    peak = float(np.max(np.abs(mono))) or 1.0
    mono = mono / peak * 0.9
    effects = []
    for _ in range(rng.randint(0, 3)):
        effects += ["equalizer", f"{math.exp(rng.uniform(math.log(60), math.log(8000))):.0f}",
                    f"{rng.uniform(0.5, 2.0):.2f}o", f"{rng.uniform(-10, 8):.1f}"]
    if rng.random() < 0.3:
        effects += ["bass", f"{rng.uniform(-8, 6):.1f}"]
    if rng.random() < 0.3:
        effects += ["treble", f"{rng.uniform(-10, 4):.1f}"]
    if rng.random() < 0.35:
        effects += ["reverb", f"{rng.uniform(15, 70):.0f}", "50", f"{rng.uniform(30, 100):.0f}"]
    effects += ["gain", "-n", f"{-rng.uniform(0.5, 20):.1f}"]
    lossy = None
    if rng.random() < 0.3:
        lossy = rng.choice(["mp3", "ogg"])
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.wav"), os.path.join(tmp, "b.wav")
        write_wav(a, mono)
        subprocess.run(["sox", "-q", a, b] + effects, check=True, capture_output=True, timeout=600)
        if lossy == "mp3":
            rate = rng.choice([48, 64, 96, 128])
            subprocess.run(["lame", "--quiet", "-b", str(rate), b, os.path.join(tmp, "c.mp3")], check=True, timeout=600)
            subprocess.run(["lame", "--quiet", "--decode", os.path.join(tmp, "c.mp3"), b], check=True, timeout=600)
            lossy = f"mp3 {rate} kbit/s"
        elif lossy == "ogg":
            q = rng.randint(0, 4)
            subprocess.run(["oggenc", "-Q", "-q", str(q), "-o", os.path.join(tmp, "c.ogg"), b], check=True, timeout=600)
            subprocess.run(["oggdec", "-Q", "-o", b, os.path.join(tmp, "c.ogg")], check=True, timeout=600)
            lossy = f"ogg q{q}"
        out, rate = read_wav(b)
    if rate != RATE:
        raise RuntimeError(f"round trip changed the rate to {rate}")
    n = len(mono)
    out = out[:n] if len(out) >= n else np.concatenate([out, np.zeros(n - len(out), np.float32)])
    return out, {"effects": " ".join(effects), "lossy": lossy}


# --- LMMS -------------------------------------------------------------------------------

def lmms_song(xml):
    """(bpm, beats per bar, ticks-free description) of a project, or the reason to leave it
    out. The projects keep one tempo; bars of 8/4 count as two bars of 4."""
    import xml.etree.ElementTree as ET
    head = ET.fromstring(xml).find("head")
    bpm = float(head.get("bpm", "140"))
    num, den = int(head.get("timesig_numerator", "4")), int(head.get("timesig_denominator", "4"))
    if den != 4 or num not in (2, 3, 4, 8):
        return f"time signature {num}/{den}"
    per_bar = 4 if num == 8 else num
    if bpm > 200:
        if per_bar % 2:
            return f"{bpm:.0f} beats a minute in bars that do not halve"
        bpm, per_bar = bpm / 2, per_bar // 2
    if bpm < 50:
        return f"{bpm:.0f} beats a minute, outside what a listener taps"
    return bpm, per_bar


def lmms_drumless(xml):
    """The project with every track named like a drum muted, in and outside beat patterns."""
    import xml.etree.ElementTree as ET
    root = ET.fromstring(xml)
    muted = 0
    for track in root.iter("track"):
        name = (track.get("name") or "").lower()
        if track.get("type") == "0" and DRUM_NAMES.search(name):
            track.set("muted", "1")
            muted += 1
    return ET.tostring(root, encoding="unicode"), muted


def render_lmms(xml, rng):
    with tempfile.TemporaryDirectory() as tmp:
        proj, out = os.path.join(tmp, "p.mmp"), os.path.join(tmp, "p.wav")
        with open(proj, "w") as fh:
            fh.write(xml)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=tmp)
        r = subprocess.run(["lmms", "--allowroot", "render", proj, "-f", "wav", "-s", "44100", "-o", out],
                           capture_output=True, env=env, timeout=1800)
        if r.returncode != 0 or not os.path.exists(out):
            raise RuntimeError("lmms failed: " + r.stderr.decode(errors="replace")[-200:])
        low = os.path.join(tmp, "low.wav")
        subprocess.run(["sox", "-q", out, "-c", "1", "-r", str(RATE), low], check=True, capture_output=True, timeout=600)
        mono, _ = read_wav(low)
    return mono


def audible(mono, floor_db=-45.0):
    """(first, last) second whose 20 ms frame is within floor_db of the loudest."""
    hop = RATE // 50
    frames = len(mono) // hop
    if frames == 0:
        return 0.0, 0.0
    rms = np.sqrt(np.mean(mono[:frames * hop].reshape(frames, hop) ** 2, axis=1) + 1e-12)
    loud = np.flatnonzero(20 * np.log10(rms / rms.max()) > floor_db)
    return loud[0] / 50.0, (loud[-1] + 1) / 50.0


# --- Jobs -------------------------------------------------------------------------------

def labelled(song_list):
    """[(source, name, kind, data, labels)] and {source/name: reason} for those left out."""
    kept, left = [], {}
    for source, name, kind, data in song_list:
        if kind == "midi":
            try:
                song = midilabels.Song(midilabels.read(data))
            except Exception as e:  # a file mido cannot read is left out, not fatal
                left[f"{source}/{name}"] = f"unreadable MIDI file ({e})"
                continue
            lab = midilabels.labels(song)
        else:
            lab = lmms_song(data)
        if isinstance(lab, str):
            left[f"{source}/{name}"] = lab
        else:
            kept.append((source, name, kind, data, lab))
    return kept, left


def make_one(job):
    source, name, kind, data, lab, drums, breathe, seed, target, wav, slow = job
    rng = random.Random(seed)
    if os.path.exists(target) and not wav:
        return None
    meta = {"family": source, "song": name, "composed": True, "drums": drums, "breathing": False,
            "per_bar": lab["per_bar"] if kind == "midi" else lab[1]}
    try:
        if kind == "midi":
            mid = midilabels.read(data)
            song = midilabels.Song(mid)
            beats, downs = lab["beats"], lab["downbeats"]
            if breathe:
                factors = breathing(rng, beats, downs, lab["per_bar"])
                mid = with_tempo_factors(mid, song, beats, factors)
                song = midilabels.Song(mid)
                meta["breathing"] = True
            if slow != 1.0:
                mid = slowed(mid, slow)
                song = midilabels.Song(mid)
                meta["slowed"] = slow
            mono, font, kit = render_midi(mid, rng, drums)
            beat_s = [song.seconds(b) for b in beats]
            down_s = None if downs is None else [song.seconds(d) for d in downs]
            sig = lab["signature"]
            meta.update(soundfont=font, kit=kit, bpm=lab["bpm"] * slow,
                        time="mixed" if lab["per_bar"] is None else f"{sig[0][0]}/{sig[0][1]}" if sig else "none",
                        bar_phase=lab["phase"])
        else:
            bpm, per_bar = lab
            xml = data
            if not drums:
                xml, muted = lmms_drumless(data)
                if not muted:
                    return ("no drum tracks to mute", source, name)
            mono = render_lmms(xml, rng)
            first, last = audible(mono)
            period = 60.0 / bpm
            k0 = math.floor(first / period + 0.25)
            beat_s = [k * period for k in range(k0, int(last / period) + 1)]
            down_s = [t for t in beat_s if round(t / period) % per_bar == 0]
            meta.update(soundfont="lmms", kit=None, bpm=bpm, time=f"{per_bar}/4", bar_phase="bars")
        mono, how = colour(mono, rng)
    except (RuntimeError, subprocess.SubprocessError, OSError, ValueError) as e:
        return ("render failed", source, f"{name}: {e}")
    length = len(mono) / RATE
    beat_s = [b for b in beat_s if b < length - 0.05]
    meta.update(how, seconds=length, downbeats_known=down_s is not None)
    down_s = [] if down_s is None else [d for d in down_s if d < length - 0.05]
    if wav:
        write_wav(wav, mono)
    np.savez(target, spect=logmel.log_mel(mono).astype(np.float16), beats=np.array(beat_s),
             downbeats=np.array(down_s), meta=json.dumps(meta))
    return None


def slots(songs, split, validation_songs=sources.VALIDATION_SONGS):
    """Each song's number within its renderings' file names. Training and validation tell
    each other by that number (validation: a multiple of 20), so in the training split the
    named validation songs take the multiples of 20 and the others the numbers between,
    each in order: leaving a song out never moves another across."""
    if split != "train":
        return list(range(len(songs)))
    out, val, other = [], 0, 0
    for source, name, *_ in songs:
        if f"{source}/{name}" in validation_songs:
            out.append(20 * val)
            val += 1
        else:
            out.append(other + other // 19 + 1)
            other += 1
    return out


def plan(songs, split, passes, out, audio, seed, slow=False, validation_songs=sources.VALIDATION_SONGS):
    """Jobs: per pass each song with drums and, when it has drums, with them muted; a
    training copy breathes half of the time. Names keep a song's copies together, so the
    validation songs are never trained on. slow: only the MIDI songs, each slowed to 55-90
    BPM (slow composed music is rare in the sources, and there the model hears the eighths
    as beats)."""
    rng = random.Random(seed)
    base = {"train": 110000 if slow else 100000, "heldout": 150000}[split]
    jobs = []
    for s, (source, name, kind, data, lab) in zip(slots(songs, split, validation_songs), songs):
        factor = 1.0
        if slow:
            factor = slow_factor(rng, lab["bpm"]) if kind == "midi" else None
            if factor is None:
                continue
        has_drums = kind == "lmms" or any(ch == 9 for ch in _channels(data))
        variant = 0
        for p in range(passes):
            for drums in ([True, False] if has_drums else [True]):
                breathe = split == "train" and kind == "midi" and rng.random() < 0.5
                number = base + variant * 1000 + s
                variant += 1
                target = os.path.join(out, f"{number:06d}.npz")
                wav = os.path.join(audio, f"{number:06d}.wav") if audio else None
                jobs.append((source, name, kind, data, lab, drums, breathe, rng.randrange(1 << 30), target, wav,
                             factor))
    return jobs


def validation(jobs):
    """The jobs of the validation songs (never trained on), all of their
    renderings: a composed check through the whole analysis that leaves the held-out set alone."""
    return [j for j in jobs if int(os.path.basename(j[8])[:-4]) % 20 == 0]


def _channels(data):
    if isinstance(data, str):
        return set()
    mid = midilabels.read(data)
    return {m.channel for tr in mid.tracks for m in tr if m.type == "note_on"}


def run_jobs(make, jobs, workers):
    """Runs make over the jobs in a pool; returns what the failed ones reported."""
    failed = []
    with Pool(workers) as pool:
        for k, res in enumerate(pool.imap_unordered(make, jobs)):
            if res is not None:
                failed.append(res)
                print("skip:", res, flush=True)
            if k % 50 == 0:
                print(f"{k}/{len(jobs)}", flush=True)
    return failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--split", choices=["train", "heldout"], required=True)
    ap.add_argument("--passes", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=36)
    ap.add_argument("--audio", help="also keep each rendering as WAV in this folder")
    ap.add_argument("--validation", action="store_true",
                    help="with --split train: render only the validation songs, into val-composed")
    ap.add_argument("--slow", action="store_true",
                    help="with --split train: the MIDI songs slowed to 55-90 BPM (into val-slow with --validation)")
    args = ap.parse_args()
    if (args.validation or args.slow) and args.split != "train":
        ap.error("--validation and --slow take the songs of --split train")
    names = sources.TRAIN_SOURCES if args.split == "train" else sources.HELD_OUT_SOURCES
    found = [(src, n, k, d) for src in names for n, k, d in sources.gather(src)]
    songs, left = labelled(found)
    folder = ("val-slow" if args.slow else "val-composed") if args.validation else \
        args.split if args.split == "train" else "heldout-composed"
    out = os.path.join(args.out, folder)
    os.makedirs(out, exist_ok=True)
    if args.audio:
        os.makedirs(args.audio, exist_ok=True)
    jobs = plan(songs, args.split, args.passes, out, args.audio, args.seed, args.slow)
    if args.validation:
        jobs = validation(jobs)
    print(f"{len(found)} songs from {', '.join(names)}; {len(songs)} labelled, {len(left)} left out; "
          f"{len(jobs)} renderings", flush=True)
    for k, v in sorted(left.items()):
        print(f"  left out {k}: {v}", flush=True)
    failed = run_jobs(make_one, jobs, args.jobs)
    report = {"songs": {f"{s}/{n}": lab["phase"] if k == "midi" else "lmms project" for s, n, k, _, lab in songs},
              "left_out": left, "failed": [list(f) for f in failed]}
    kind = ("validation" if args.validation else args.split) + ("-slow" if args.slow else "")
    with open(os.path.join(args.out, f"composed-{kind}.json"), "w") as fh:
        json.dump(report, fh, indent=1)
    print(f"done, {len(failed)} renderings skipped", flush=True)


if __name__ == "__main__":
    main()
