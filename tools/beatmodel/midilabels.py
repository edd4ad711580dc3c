"""Beats and downbeats of a composed MIDI file, as a listener taps them.

The beat is the signature's counting unit: the quarter in x/4, the half in x/2, the dotted
quarter in 6/8, 9/8 and 12/8 (the eighth in other x/8). A tempo past 200 taps counts in
twice the unit when the bar splits evenly; a song whose beat stays outside 50-200 taps is
left out. A short first bar is a pickup: its beats count back from the first bar line.
A song without a time signature, or whose kick and bass contradict its bars, takes its bar
phase from kick and bass when they say it clearly; otherwise its downbeats are unknown.
"""
import gzip
import io

import mido
from mido.midifiles import meta

TAPS = (50.0, 200.0)
KICKS = {35, 36}
SNARES = {37, 38, 39, 40}


class _LenientKeySignature(meta.MetaSpec_key_signature):
    """Some sequencers write key signatures with modes outside 0/1; the key plays no part
    here, so an unreadable one reads as C instead of failing the whole file."""

    def decode(self, message, data):
        try:
            super().decode(message, data)
        except meta.KeySignatureError:
            message.key = "C"


meta.add_meta_spec(_LenientKeySignature)


def read(path_or_bytes):
    """A MidiFile from a path (plain or gzipped) or from the bytes of one."""
    if isinstance(path_or_bytes, (bytes, bytearray)):
        data = bytes(path_or_bytes)
    else:
        with open(path_or_bytes, "rb") as fh:
            data = fh.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return mido.MidiFile(file=io.BytesIO(data))


class Song:
    """The events of a MIDI file on one time line of ticks."""

    def __init__(self, mid):
        self.ppq = mid.ticks_per_beat
        self.tempos, self.signatures, self.notes = [], [], []
        self.end = 0
        for track in mid.tracks:
            tick, held = 0, {}
            for msg in track:
                tick += msg.time
                if msg.type == "set_tempo":
                    self.tempos.append((tick, msg.tempo))
                elif msg.type == "time_signature":
                    self.signatures.append((tick, msg.numerator, msg.denominator))
                elif msg.type == "note_on" and msg.velocity > 0:
                    self.notes.append((tick, msg.channel, msg.note, msg.velocity))
                    held[(msg.channel, msg.note)] = tick
                elif msg.type in ("note_off", "note_on") and (msg.channel, msg.note) in held:
                    held.pop((msg.channel, msg.note))
                    self.end = max(self.end, tick)
            self.end = max([self.end] + list(held.values()))
        self.tempos.sort(key=lambda t: t[0])
        self.signatures.sort(key=lambda s: s[0])
        self.notes.sort()
        if self.notes:
            self.end = max(self.end, self.notes[-1][0])

    def seconds(self, tick):
        s, last, tempo = 0.0, 0, 500000
        for tk, tp in self.tempos:
            if tk > tick:
                break
            s += (tk - last) * tempo / 1e6 / self.ppq
            last, tempo = tk, tp
        return s + (tick - last) * tempo / 1e6 / self.ppq

    def drums(self):
        return any(ch == 9 for _, ch, _, _ in self.notes)


def counting_unit(num, den, ppq):
    """(ticks per beat, beats per bar) the signature counts in."""
    whole = 4 * ppq
    if den >= 8 and num % 3 == 0 and num >= 6:
        return 3 * whole // den, num // 3
    return whole // den, num


def bars(song):
    """[(start tick, length, ticks per beat, beats per bar)] from tick 0 to the song's end.
    A signature that falls inside a bar cuts it short there."""
    sigs = song.signatures or [(0, 4, 4)]
    out, tick, k = [], 0, 0
    num, den = 4, 4
    while tick <= song.end:
        while k < len(sigs) and sigs[k][0] <= tick:
            _, num, den = sigs[k]
            k += 1
        length = num * 4 * song.ppq // den
        if length <= 0:
            return None
        if k < len(sigs) and tick < sigs[k][0] < tick + length:
            length = sigs[k][0] - tick
        unit, per_bar = counting_unit(num, den, song.ppq)
        out.append((tick, length, unit, per_bar))
        tick += length
    return out


def beat_ticks(song, bar_list, scale=1):
    """Beat and downbeat ticks; scale 2 counts in twice the unit. A first bar shorter than
    the bar after it is a pickup: its beats count back from the bar line."""
    beats, downs = [], []
    for i, (start, length, unit, per_bar) in enumerate(bar_list):
        unit *= scale
        if i == 0 and len(bar_list) > 1 and length < bar_list[1][1]:
            step = bar_list[1][2] * scale
            t = start + length - step
            while t >= start:
                beats.append(t)
                t -= step
            continue
        downs.append(start)
        beats.extend(range(start, start + length, unit) if unit > 0 else [start])
    return sorted(set(beats)), downs


def _weights(song):
    """Onsets that tell where bars start: kicks strongest, then bass notes and crashes."""
    out = []
    for tick, ch, note, vel in song.notes:
        if ch == 9:
            w = 2.0 if note in KICKS else 1.0 if note in (49, 57) else 0.0
        else:
            w = 1.0 if note < 52 else 0.0
        if w:
            out.append((tick, w * vel / 127.0))
    return out


def phase_scores(song, beats, per_bar):
    """Kick and bass weight on each beat position of the bar, position 0 on beats[0]."""
    tol = song.ppq // 8
    scores = [0.0] * per_bar
    onsets = _weights(song)
    j = 0
    for i, b in enumerate(beats):
        while j < len(onsets) and onsets[j][0] < b - tol:
            j += 1
        k = j
        while k < len(onsets) and onsets[k][0] <= b + tol:
            scores[i % per_bar] += onsets[k][1]
            k += 1
    return scores


def bar_phase(scores):
    """The beat offset of the bar line by kick and bass: 0 when the written bar line gets
    at least 0.8 of the strongest position's weight, another offset when it clearly leads
    (1.5 times the written one's weight, 1.2 times any other's), else None: unknown."""
    best = max(range(len(scores)), key=lambda p: scores[p])
    if scores[0] >= 0.8 * scores[best]:
        return 0
    second = max(s for p, s in enumerate(scores) if p != best)
    return best if scores[best] >= 1.5 * scores[0] and scores[best] >= 1.2 * second else None


def contrast(scores):
    return max(scores) / max(sum(scores) / len(scores), 1e-9)


def song_phase(song, beats, per_bar, written, window=8):
    """The bar phase over the whole song, voted 8 bars at a time (a song's sections stress
    different beats). Kick and bass move the bar line when 60 % of the decided sections
    agree on another place; written bars stand when half of them say so; else (and with
    nothing decided in a song without written bars) the phase is unknown: None."""
    votes = []
    for start in range(0, len(beats), window * per_bar):
        part = beats[start:start + window * per_bar]
        scores = phase_scores(song, part, per_bar)
        if len(part) == window * per_bar and max(scores) > 0:
            votes.append(bar_phase(scores))
    decided = [v for v in votes if v is not None]
    if not decided:
        return 0 if written else None
    moved = [v for v in decided if v]
    top = max(set(moved), key=moved.count) if moved else 0
    if moved and moved.count(top) >= 0.6 * len(decided):
        return top
    return 0 if decided.count(0) >= 0.5 * len(decided) else None


def snare_between_beats(song, beats):
    """True when the snare plays at least twice as much half-way between the file's beats
    as on them: the music's beat then lies between the file's (a grid written an eighth
    off the music, or a beat felt twice as fast)."""
    unit = (beats[-1] - beats[0]) / max(len(beats) - 1, 1)
    on = off = 0.0
    for tick, ch, note, vel in song.notes:
        if ch != 9 or note not in SNARES:
            continue
        phase = ((tick - beats[0]) % unit) / unit
        if min(phase, 1 - phase) <= 1 / 16:
            on += vel / 127.0
        elif abs(phase - 0.5) <= 1 / 16:
            off += vel / 127.0
    return off >= 10 and off >= 2 * on


def on_the_grid(song):
    """Share of the notes in the 12 most used of 48 places within the file's beat: near 1
    for music written to a click (humanised or not), near 0.3 for music played freely."""
    counts = [0] * 48
    for tick, _, _, _ in song.notes:
        counts[int(48 * (tick % song.ppq) / song.ppq)] += 1
    return sum(sorted(counts, reverse=True)[:12]) / max(len(song.notes), 1)


def labels(song):
    """{'beats', 'downbeats' (ticks; None when unknown), 'per_bar' (None when the meter
    changes), 'bpm', 'signature', 'phase'} or the reason the song cannot be labelled surely.
    'phase' says where the downbeats came from: "bars", "kick and bass" or "unknown"."""
    if not song.notes:
        return "no notes"
    if song.ppq % 3 and song.ppq % 4:
        return f"{song.ppq} ticks per beat: the file's beat is not the music's"
    if on_the_grid(song) < 0.55:
        return "notes off the file's beat grid: played without a click"
    bar_list = bars(song)
    if not bar_list:
        return "unreadable time signature"
    pickup = len(bar_list) > 1 and bar_list[0][1] < bar_list[1][1]
    full = [(b[2], b[3]) for b in bar_list[pickup:] if b[1] == b[2] * b[3]] or [(bar_list[-1][2], bar_list[-1][3])]
    mixed = len({k[1] for k in full}) > 1
    per_bar = max(set(full), key=full.count)[1]
    first, last = song.notes[0][0], song.end
    scale = 1
    while True:
        beats, downs = beat_ticks(song, bar_list, scale)
        inside = [b for b in beats if first - song.ppq // 8 <= b <= last]
        if len(inside) < 8:
            return "fewer than 8 beats"
        secs = [song.seconds(b) for b in inside]
        gaps = sorted(b - a for a, b in zip(secs, secs[1:]))
        bpm = 60.0 / gaps[len(gaps) // 2]
        if bpm <= TAPS[1] or scale == 2:
            break
        if mixed or per_bar % 2 or any(b[3] % 2 for b in bar_list[1:]):
            return f"{bpm:.0f} beats a minute in bars that do not halve"
        scale = 2
    if not TAPS[0] <= bpm <= TAPS[1]:
        return f"{bpm:.0f} beats a minute, outside what a listener taps"
    # Counted in halves, a backbeat between the beats is what a fast song in 2 plays.
    if scale == 1 and snare_between_beats(song, inside):
        return "the snare plays between the file's beats"
    per_bar //= scale
    downs = [d for d in downs if inside[0] <= d <= last]
    phase = "bars"
    if not mixed and per_bar > 1:
        # Beats counted from the first bar line, so position 0 is the written downbeat.
        lead = sum(1 for b in inside if downs and b < downs[0])
        counted = inside[lead:]
        scores = phase_scores(song, counted, per_bar)
        shift = song_phase(song, counted, per_bar, bool(song.signatures))
        if not song.signatures and shift is not None and per_bar == 4:
            # No signature: bars of 4 by the file format's rule, unless kick and bass
            # clearly group the beats in threes.
            if contrast(phase_scores(song, counted, 3)) > 1.3 * contrast(scores):
                shift = None
        if shift is None:
            downs, phase = None, "unknown"
        elif shift:
            downs, phase = counted[shift::per_bar], "kick and bass"
    return {"beats": inside, "downbeats": downs, "per_bar": None if mixed else per_bar, "bpm": bpm,
            "signature": sorted({(n, d) for _, n, d in song.signatures}) or None, "phase": phase}
