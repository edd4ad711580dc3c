"""MIDI files re-timed onto one tempo, so that FluidSynth plays them when their tempo map
says. Its player starts each tempo from the audio block in which the change falls, so a
file with many tempo changes drifts ahead of its own map (about a millisecond per change:
a fifth of a second over 200 changes); with one tempo nothing accumulates."""
import bisect

import mido

PPQ = 960
TEMPO = 500000  # 120 BPM: 1920 ticks a second, half a millisecond each


def seconds_of(mid):
    """A function from ticks to seconds along the file's tempo map (all tracks)."""
    # Stable by tick: of two changes on one tick the later in the file holds.
    changes = sorted(((t, m.tempo) for track in mid.tracks for t, m in _absolute(track) if m.type == "set_tempo"),
                     key=lambda c: c[0])
    ticks, starts, tempos = [0], [0.0], [500000]
    for tick, tempo in changes:
        starts.append(starts[-1] + (tick - ticks[-1]) * tempos[-1] / 1e6 / mid.ticks_per_beat)
        ticks.append(tick)
        tempos.append(tempo)

    def seconds(tick):
        k = bisect.bisect_right(ticks, tick) - 1
        return starts[k] + (tick - ticks[k]) * tempos[k] / 1e6 / mid.ticks_per_beat
    return seconds


def _absolute(track):
    tick = 0
    for msg in track:
        tick += msg.time
        yield tick, msg


def one_tempo(mid):
    """The same music at 120 BPM and 960 ticks a beat, every event moved to the tick of its
    time in seconds."""
    seconds = seconds_of(mid)
    out = mido.MidiFile(type=mid.type, ticks_per_beat=PPQ)
    scale = PPQ * 1e6 / TEMPO
    for i, track in enumerate(mid.tracks):
        new, last = mido.MidiTrack(), 0
        if i == 0:
            new.append(mido.MetaMessage("set_tempo", tempo=TEMPO, time=0))
        for tick, msg in _absolute(track):
            if msg.type == "set_tempo":
                continue
            t = int(round(seconds(tick) * scale))
            new.append(msg.copy(time=t - last))
            last = t
        out.tracks.append(new)
    return out
