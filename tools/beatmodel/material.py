#!/usr/bin/python3
"""Generates training material: MMA songs rendered with FluidSynth at 22050 Hz mono.

Each song is a random walk through the grooves of one MMA groove file: key, progression,
tempo (with sudden and gradual changes), humanised timing, swing, and sometimes no drums.
Beats and downbeats come from the MIDI file's tempo map and time signature; compound meters,
and 3/4 grooves that play 6/8, count dotted quarters. MMA's grooves in 6/8 count six beats
to the bar, each an eighth note, so their MMA tempo is in eighths.
Writes OUT/<name>.npz with 'spect' (float16, F x 128), 'beats', 'downbeats' (seconds).
"""
import argparse
import json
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
from onetempo import one_tempo  # noqa: E402

LIB = "/usr/share/mma/lib"
LIB_DIRS = ["stdlib", "casio", "zoom", "yamaha", "kara", "pflib"]
SOUNDFONTS = [
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3",
    "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
]
# Whole groove files kept out of training, across styles and meters.
HELD_OUT = {
    "stdlib/bossanova", "stdlib/countrywaltz", "stdlib/dixie", "stdlib/jazzrock", "stdlib/softrock",
    "stdlib/polka", "stdlib/rb", "stdlib/ska", "stdlib/jazzwaltz",
    "stdlib/swing", "stdlib/rockballad", "stdlib/bwmarch", "stdlib/samba",
    "casio/16beat2", "casio/rock1", "zoom/funk", "zoom/house", "zoom/rock34",
}
SKIP = re.compile(r"(intro|end|fill|break|metronome)", re.I)
NOTES = ["C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"]
MAJOR = [0, 2, 4, 5, 7, 9, 11]
# Scale degrees (0-based) with chord quality suffix.
PROGRESSIONS = [
    [(0, ""), (5, "m"), (3, ""), (4, "")],
    [(0, ""), (4, ""), (5, "m"), (3, "")],
    [(1, "m7"), (4, "7"), (0, "maj7"), (0, "maj7")],
    [(0, ""), (3, ""), (0, ""), (4, "7")],
    [(5, "m"), (3, ""), (0, ""), (4, "")],
    [(0, "7"), (0, "7"), (0, "7"), (0, "7"), (3, "7"), (3, "7"), (0, "7"), (0, "7"), (4, "7"), (3, "7"), (0, "7"), (4, "7")],
    [(0, ""), (0, ""), (3, ""), (4, "")],
    [(0, "m"), (3, "m"), (4, "7"), (0, "m")],
    [(0, ""), (2, "m"), (3, ""), (4, "7")],
]


def offbeat_snare(text):
    """True when every snare hit of a groove file falls half-way between its written beats:
    a 3/4 file that plays 6/8 (the snare on the second dotted quarter)."""
    hits = []
    for block in re.finditer(r"begin\s+drum-snare\w*(.*?)\n\s*end", text, re.I | re.S):
        for seq in re.findall(r"\{([^}]*)\}", block.group(1)):
            for event in seq.split(";"):
                words = event.split()
                try:
                    hits.append(float(words[0]))
                except (IndexError, ValueError):
                    pass
    return bool(hits) and all(h % 1.0 == 0.5 for h in hits)


SIMPLE = ("4", "4/4", "3", "3/4", "2", "2/4")
COMPOUND = ("6", "6/8")
# MMA beats to the bar for each meter a groove file declares.
MMA_BEATS = {"4": 4, "4/4": 4, "3": 3, "3/4": 3, "2": 2, "2/4": 2, "6": 6, "6/8": 6}


def groove_files(meters=SIMPLE):
    """(family, meter, [grooves], felt in 6/8) for every groove file with usable grooves in
    one of the meters."""
    out = []
    for d in LIB_DIRS:
        path = os.path.join(LIB, d)
        if not os.path.isdir(path):
            continue
        for f in sorted(os.listdir(path)):
            if not f.endswith(".mma"):
                continue
            time, groups = None, {}
            with open(os.path.join(path, f), errors="replace") as fh:
                text = fh.read()
            compound = offbeat_snare(text)
            for line in text.splitlines():
                m = re.match(r"\s*time\s+(\S+)", line, re.I)
                if m:
                    time = m.group(1)
                    continue
                m = re.match(r"\s*defgroove\s+(\S+)", line, re.I)
                if m and time is not None and not SKIP.search(m.group(1)):
                    groups.setdefault(time, []).append(m.group(1))
            for time, grooves in groups.items():
                if time in meters:
                    out.append((d + "/" + f[:-4], time, grooves, compound and time in ("3", "3/4")))
    return out


def chord_name(key, degree, quality):
    root = NOTES[(key + MAJOR[degree]) % 12]
    return root + quality


def drum_kit(rng, feel):
    """MMA lines for a drum pattern of its own, drawn per song, in place of the groove's
    drums: the library holds few patterns per meter, and a model that learns the beat from
    where kick, snare and hats fall must see many. feel is "four" (4/4), "three" (3/4 in
    quarters), "oompah" (a waltz's oom-pah-pah: a kick alone on 1, hats and perhaps a snare
    on 2 and 3 only) or "six" (a 3/4 bar felt as 6/8: the snare on its second dotted quarter)."""
    oompah = feel == "oompah"
    feel = "three" if oompah else feel
    eighths = 8 if feel == "four" else 6
    snare = {"four": [2, 6], "six": [3], "three": rng.choice([[2, 4], [2], [4]])}[feel]
    beats = [0, 3] if feel == "six" else list(range(0, eighths, 2))
    kick = [0] + [k for k in range(1, eighths) if k not in snare and
                  rng.random() < (0.5 if feel == "four" and k == 4 else 0.3 if feel == "six" else 0.2)]
    ghosts = [k for k in range(eighths) if k not in snare and rng.random() < 0.04]
    # Hats on every eighth, sixteenth or beat; a 6/8 bar's beats are its dotted quarters.
    step = rng.choice({"four": [1, 1, 2, 0.5], "three": [1, 1, 2], "six": [1, 1, 3]}[feel])
    hats = [(k / 2, 90 if k in beats else 65) for k in (i * step for i in range(int(eighths / step)))]
    hat_tone = rng.choice(["ClosedHiHat", "ClosedHiHat", "PedalHiHat", "RideCymbal1", "Shaker"])
    kick_1 = 110
    if oompah:
        # Drawn after the plain waltz's draws, so those kits stay as they were.
        kick, ghosts, hats = [0], [], [(1.0, 90), (2.0, 90)]
        snare = [2, 4] if rng.random() < 0.5 else []
        kick_1 = rng.choice([110, 70, 45])

    return kit_lines([("PKick", "KickDrum1", [(k / 2, kick_1 if k == 0 else 110 if k in beats else 85) for k in kick]),
                      ("PSnare", rng.choice(["SnareDrum1", "SnareDrum2", "HandClap"]),
                       sorted([(k / 2, 105) for k in snare] + [(k / 2, 45) for k in ghosts])),
                      ("PHat", hat_tone, hats)])


def kit_lines(tracks):
    """MMA lines that silence the groove's drums and play these tracks instead: (name, tone,
    [(position in beats from 0, velocity)]); a track without hits is left out."""
    lines = ["AllTracks Drum Off"]
    for name, tone, hits in tracks:
        if hits:
            sequence = "{" + "; ".join(f"{1 + pos:g} 0 {vel}" for pos, vel in hits) + "}"
            lines += [f"Drum-{name} Tone {tone}", f"Drum-{name} Sequence {sequence}", f"Drum-{name} On"]
    return lines


def rock_kit(rng):
    """MMA lines for a rock or metal beat in 4/4 drawn per song, in place of the groove's
    drums: snare on 2 and 4, kick on 1 and now and then in eighths or sixteenths, hats or ride
    in sixteenths or eighths, and a muted, distorted or bass guitar chugging the chord's root
    in eighths or sixteenths. The chug is accented on the beats, evenly, or as a riff on
    eighths drawn per song that the kick doubles, as metal does: then only the snare and the
    chords tell the beat from the eighths."""
    step = 0.25 if rng.random() < 0.65 else 0.5
    hats = [(i * step, 90 if i * step % 1 == 0 else 70) for i in range(int(4 / step))]
    kick = [0.0] + [p for p in (i * 0.25 for i in range(1, 16)) if p not in (1.0, 3.0) and
                    rng.random() < (0.6 if p == 2.0 else 0.15 if p % 0.5 == 0 else 0.07)]
    hat_tone = rng.choice(["ClosedHiHat", "ClosedHiHat", "PedalHiHat", "RideCymbal1", "RideBell"])
    chug_step = rng.choice([0.25, 0.5, 0.5])
    off = rng.randint(60, 90)
    accent = rng.choice(["beats", "even", "riff", "riff"])
    riff = {p for p in (i * 0.5 for i in range(8)) if p not in (1.0, 3.0) and rng.random() < 0.4}
    if accent == "riff":
        kick = sorted({0.0} | riff)

    def loud(p):
        return {"beats": p % 1 == 0, "even": True, "riff": p == 0.0 or p in riff}[accent]

    chug = [(i * chug_step, 105 if loud(i * chug_step) else off) for i in range(int(4 / chug_step))]

    lines = kit_lines([("PKick", "KickDrum1", [(p, 110 if p % 1 == 0 else 90) for p in kick]),
                       ("PSnare", rng.choice(["SnareDrum1", "SnareDrum2"]), [(1.0, 110), (3.0, 110)]),
                       ("PHat", hat_tone, hats)])
    note = {0.25: 16, 0.5: 8}[chug_step]
    lines += [f"Bass-Chug Voice {rng.choice(['DistortionGuitar', 'OverDriveGuitar', 'MutedGuitar', 'PickedBass'])}",
              f"Bass-Chug Octave {rng.choice([2, 3])}", "Bass-Chug Articulate 60",
              "Bass-Chug Sequence {" + "; ".join(f"{1 + p:g} {note} 1 {v}" for p, v in chug) + "}",
              "Bass-Chug On"]
    return lines


def write_song(rng, grooves, bpm_quarters, beats_per_bar_q, drums, sparse=False, kit=None):
    """MMA source text and the bar count. A sparse song keeps only drums and bass, as a
    drum-machine loop does; kit lines replace the groove's drums."""
    key = rng.randrange(12)
    prog = rng.choice(PROGRESSIONS)
    bars = rng.randint(40, 80)
    lines = [f"Tempo {bpm_quarters:.1f}"]
    groove = rng.choice(grooves)
    settings = list(kit or []) + [f"AllTracks RTime {rng.choice([0, 2, 5, 8, 12])}", f"AllTracks RVolume {rng.choice([0, 5, 10, 20])}"]
    if rng.random() < 0.2:
        settings.append("SwingMode On")
    if not drums:
        settings.append("AllTracks Drum Off")
    if sparse:
        settings.append("AllTracks Chord Arpeggio Scale Aria Plectrum Solo Melody Off")

    def use(g):
        lines.append(f"Groove {g}")
        lines.extend(settings)

    use(groove)
    lines.append(f"KeySig {NOTES[key]}")
    tempo = bpm_quarters
    lo, hi = bpm_quarters * 0.8, bpm_quarters * 1.2
    for bar in range(1, bars + 1):
        if bar > 1 and rng.random() < 0.08 and len(grooves) > 1:
            use(rng.choice(grooves))
        if bar > 4 and rng.random() < 0.05:
            tempo = min(hi, max(lo, tempo * rng.uniform(0.88, 1.12)))
            if rng.random() < 0.5:
                lines.append(f"Tempo {tempo:.1f}")
            else:
                lines.append(f"Tempo {tempo:.1f} {rng.randint(2, 4) * beats_per_bar_q}")
        if bar > 8 and (bar - 1) % 8 == 0 and rng.random() < 0.3:
            key, prog = rng.randrange(12), rng.choice(PROGRESSIONS)
            lines.append(f"KeySig {NOTES[key]}")
        deg, q = prog[(bar - 1) % len(prog)]
        chord = chord_name(key, deg, q)
        if beats_per_bar_q == 4 and rng.random() < 0.2:
            d2, q2 = rng.choice(prog)
            lines.append(f"{bar} {chord} / {chord_name(key, d2, q2)} /")
        else:
            lines.append(f"{bar} {chord}")
    return "\n".join(lines) + "\n", bars


def counting(signature, ppq, quarters_per_bar, six_eight=False):
    """(beats per bar, ticks per beat, ticks per bar) for a song written with MMA's bars of
    quarters_per_bar beats under the MIDI time signature (numerator, denominator); None
    when the two disagree on the bar's length, so no downbeat can be trusted. Compound
    meters (6/8, 12/8), and 3/4 grooves that play 6/8, are counted in dotted quarters.
    MMA beats are quarters, except in a groove that counts the signature's eighths as its
    beats (MMA's 6/8: six beats of one MIDI quarter each)."""
    num, den = signature
    bar_ticks = num * ppq * 4 // den
    if den == 8 and num == quarters_per_bar:
        bar_ticks = num * ppq
    if bar_ticks != quarters_per_bar * ppq:
        return None
    per_bar = num // 3 if den == 8 and num % 3 == 0 else 2 if six_eight else num
    return per_bar, bar_ticks // per_bar, bar_ticks


def annotations(midi_path):
    """The MIDI file's time signature (4/4 when it has none), its resolution and a function
    from ticks to seconds along its tempo map."""
    mid = mido.MidiFile(midi_path)
    ppq = mid.ticks_per_beat
    tempos, sig = [(0, 500000)], None
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == "set_tempo":
                tempos.append((tick, msg.tempo))
            elif msg.type == "time_signature" and sig is None:
                sig = (msg.numerator, msg.denominator)
    tempos.sort(key=lambda t: t[0])

    def seconds(t):
        s, last_tick, tempo = 0.0, 0, 500000
        for tk, tp in tempos:
            if tk > t:
                break
            s += (tk - last_tick) * tempo / 1e6 / ppq
            last_tick, tempo = tk, tp
        return s + (t - last_tick) * tempo / 1e6 / ppq

    return sig or (4, 4), ppq, seconds


def write_wav(path, mono, rate=22050):
    pcm = (np.clip(mono, -1.0, 1.0) * 32767.0).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


# Quarter-note tempo ranges. Slow songs are the ones most often read at double tempo,
# so a generator of their own can add more of them.
TEMPO = (60, 190)
SLOW_TEMPO = (60, 85)
# Rock and metal at these tempos carry hats and guitars in eighths and sixteenths: the
# pulse a listener taps is the one the snare marks on 2 and 4, not the fastest one.
ROCK_TEMPO = (64, 116)


def song_tempo(rng, q_per_bar, kind):
    """MMA's tempo for a song. In 6/8, MMA counts eighths: three to each dotted-quarter beat."""
    if q_per_bar == 6:
        return 3 * rng.uniform(45, 95)
    return rng.uniform(*(SLOW_TEMPO if kind == "slow" else ROCK_TEMPO if kind == "rock" else TEMPO))


def make_one(job):
    idx, family, time, grooves, six_eight, seed, out_dir, audio_dir, kind = job
    sparse = kind == "sparse"
    rng = random.Random(seed)
    name = f"{idx:05d}"
    target = os.path.join(out_dir, name + ".npz")
    if os.path.exists(target) and not audio_dir:
        return None
    q_per_bar = MMA_BEATS[time]
    bpm = song_tempo(rng, q_per_bar, kind)
    drums = rng.random() > 0.12 or sparse
    kit = None
    if kind == "patterns":
        feel = "four" if q_per_bar == 4 else "six" if rng.random() < 0.5 else "three"
        # Half the waltzes in quarters go oom-pah-pah; an own generator keeps the other songs' draws.
        if feel == "three" and random.Random(seed + 1).random() < 0.5:
            feel = "oompah"
        kit, six_eight, drums = drum_kit(rng, feel), feel == "six", True
    elif kind == "rock":
        kit, six_eight, drums = rock_kit(rng), False, rng.random() > 0.25
    src, bars = write_song(rng, grooves, bpm, q_per_bar, drums, sparse, kit)
    sf = rng.choice(SOUNDFONTS)
    with tempfile.TemporaryDirectory() as tmp:
        mma_file = os.path.join(tmp, "s.mma")
        midi = os.path.join(tmp, "s.mid")
        raw = os.path.join(tmp, "s.raw")
        with open(mma_file, "w") as fh:
            # MMA's humanisation draws from its own generator: seed it per song.
            fh.write(f"RndSeed {seed % 1000003}\n" + src)
        r = subprocess.run(["mma", mma_file, "-f", midi], capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(midi):
            return ("mma failed", family, r.stdout[-300:] + r.stderr[-300:])
        sig, ppq, seconds = annotations(midi)
        one_tempo(mido.MidiFile(midi)).save(midi)
        count = counting(sig, ppq, q_per_bar, six_eight)
        if count is None:
            return ("bar length contradicts time signature", family, f"{sig[0]}/{sig[1]} against {time}")
        if kit is not None and not six_eight and sig[1] == 8:
            return ("a kit in quarters under a signature in eighths", family, f"{sig[0]}/{sig[1]}")
        per_bar, beat_ticks, bar_ticks = count
        total = bars * q_per_bar * ppq
        gain = rng.uniform(0.15, 0.6)
        cmd = ["fluidsynth", "-ni", "-q", "-r", "22050", "-g", f"{gain:.3f}", "-T", "raw", "-O", "float",
               "-R", rng.choice(["0", "1"]), "-C", rng.choice(["0", "1"]), "-F", raw, sf, midi]
        r = subprocess.run(cmd, capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(raw):
            return ("fluidsynth failed", family, r.stderr[-300:])
        stereo = np.fromfile(raw, dtype="<f4")
    stereo = stereo[: len(stereo) // 2 * 2].reshape(-1, 2)
    mono = ((stereo[:, 0] + stereo[:, 1]) * np.float32(0.5)).astype(np.float32)
    length = len(mono) / 22050.0
    beats = [seconds(t) for t in range(0, total + 1, beat_ticks)]
    beats = [b for b in beats if b < length - 0.05]
    downs = [seconds(t) for t in range(0, total + 1, bar_ticks)]
    downs = [d for d in downs if d < length - 0.05]
    if audio_dir:
        write_wav(os.path.join(audio_dir, name + ".wav"), mono)
    spect = logmel.log_mel(mono)
    np.savez(target, spect=spect.astype(np.float16), beats=np.array(beats), downbeats=np.array(downs),
             meta=json.dumps({"family": family, "time": time, "per_bar": per_bar, "bpm": bpm, "drums": drums,
                              "soundfont": os.path.basename(sf), "seconds": length, "sparse": sparse,
                              "slow": kind == "slow", "kit": kit is not None,
                              "rock": kind == "rock"}))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--songs", type=int, default=420)
    # 150: with 60, a few songs of one groove swayed the mean; more songs per groove steady it.
    # More held-out songs append to the first ones, and the training songs stay as they are.
    ap.add_argument("--heldout-songs", type=int, default=150)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=11)
    ap.add_argument("--more", type=int, default=0,
                    help="training songs beyond --songs, from a second generator so the first "
                         "songs and the held-out songs stay as they are")
    ap.add_argument("--sparse", type=int, default=0,
                    help="training songs of drums and bass only, from a third generator")
    ap.add_argument("--compound", type=int, default=0,
                    help="training songs from the groove files in 6/8, from a fourth generator")
    ap.add_argument("--slow", type=int, default=0,
                    help="training songs at %d-%d BPM, from a fifth generator" % SLOW_TEMPO)
    ap.add_argument("--patterns", type=int, default=0,
                    help="training songs in 4/4 and 3/4 whose drums are patterns drawn per song, "
                         "from a sixth generator")
    ap.add_argument("--rock", type=int, default=0,
                    help="training songs of rock and metal in 4/4 at %d-%d BPM, their drums and a chugging "
                         "guitar drawn per song, from a seventh generator" % ROCK_TEMPO)
    ap.add_argument("--heldout-rock", type=int, default=0,
                    help="held-out songs made as --rock makes them, from the held-out groove files, "
                         "into their own folder, heldout-rock")
    ap.add_argument("--only", choices=["train", "heldout", "heldout-rock"], help="make one split only")
    ap.add_argument("--audio", help="also keep each song's audio as WAV in this folder")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    files = groove_files()
    train = [f for f in files if f[0] not in HELD_OUT]
    held = [f for f in files if f[0] in HELD_OUT]
    # 3/4 and 2/4 are fewer in the library; draw them more often than their share.
    def weighted(pool):
        w = [4.0 if f[1] in ("3", "3/4") else 2.0 if f[1] in ("2", "2/4") else 1.0 for f in pool]
        return pool, w
    jobs = []
    for split, pool, count, base in (("train", train, args.songs, 0), ("heldout", held, args.heldout_songs, 50000)):
        out = os.path.join(args.out, split)
        p, w = weighted(pool)
        for i in range(count):
            fam, time, grooves, six_eight = rng.choices(p, weights=w)[0]
            jobs.append((base + i, fam, time, grooves, six_eight, rng.randrange(1 << 30), out, args.audio, "full"))
    p, w = weighted(train)
    for base, count, seed, kind in ((10000, args.more, args.seed + 1, "full"), (20000, args.sparse, args.seed + 2, "sparse"),
                                    (40000, args.slow, args.seed + 4, "slow")):
        gen = random.Random(seed)
        for i in range(count):
            fam, time, grooves, six_eight = gen.choices(p, weights=w)[0]
            jobs.append((base + i, fam, time, grooves, six_eight, gen.randrange(1 << 30),
                         os.path.join(args.out, "train"), args.audio, kind))
    # Most of them in 3, where the library's patterns are fewest.
    kits = ([f for f in train if f[1] in ("4", "4/4")], [f for f in train if f[1] in ("3", "3/4")])
    gen = random.Random(args.seed + 5)
    for i in range(args.patterns):
        fam, time, grooves, six_eight = gen.choice(kits[gen.random() < 0.6])
        jobs.append((60000 + i, fam, time, grooves, six_eight, gen.randrange(1 << 30),
                     os.path.join(args.out, "train"), args.audio, "patterns"))
    gen = random.Random(args.seed + 6)
    for i in range(args.rock):
        fam, time, grooves, six_eight = gen.choice(kits[0])
        jobs.append((70000 + i, fam, time, grooves, False, gen.randrange(1 << 30),
                     os.path.join(args.out, "train"), args.audio, "rock"))
    # Held-out rock songs from the held-out groove files: a check of the pulse a listener taps
    # under faster hats and chugs that leaves the composed held-out songs alone.
    held_four = [f for f in held if f[1] in ("4", "4/4")]
    gen = random.Random(args.seed + 7)
    for i in range(args.heldout_rock):
        fam, time, grooves, six_eight = gen.choice(held_four)
        jobs.append((80000 + i, fam, time, grooves, False, gen.randrange(1 << 30),
                     os.path.join(args.out, "heldout-rock"), args.audio, "rock"))
    compound = [f for f in groove_files(COMPOUND) if f[0] not in HELD_OUT]
    gen = random.Random(args.seed + 3)
    for i in range(args.compound if compound else 0):
        fam, time, grooves, six_eight = gen.choice(compound)
        jobs.append((30000 + i, fam, time, grooves, six_eight, gen.randrange(1 << 30),
                     os.path.join(args.out, "train"), args.audio, "full"))
    if args.audio:
        os.makedirs(args.audio, exist_ok=True)
    if args.only:
        jobs = [j for j in jobs if os.path.basename(j[6]) == args.only]
    for d in {j[6] for j in jobs}:
        os.makedirs(d, exist_ok=True)
    print(f"{len(train)} training groove files, {len(held)} held-out, {len(jobs)} songs", flush=True)
    failures = 0
    with Pool(args.jobs) as pool:
        for k, res in enumerate(pool.imap_unordered(make_one, jobs, chunksize=4)):
            if res is not None:
                failures += 1
                if failures < 20:
                    print("skip:", res, flush=True)
            if k % 100 == 0:
                print(f"{k}/{len(jobs)}", flush=True)
    print(f"done, {failures} skipped", flush=True)


if __name__ == "__main__":
    main()
