"""Labels of composed MIDI files: what a listener taps, where the bars start, what is left out."""
import io
import unittest

import mido

import midilabels

PPQ = 96


def midi(signatures=((0, 4, 4),), bpm=120.0, beats=64, ppq=PPQ, kicks=None, bass=None, melody_every=1.0,
         snares=None):
    """A file with a melody note on every beat (or every melody_every beats), kicks and
    bass notes at the given beat positions, and the given (tick, num, den) signatures."""
    mid = mido.MidiFile(ticks_per_beat=ppq)
    events = [(0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm)))]
    events += [(t, mido.MetaMessage("time_signature", numerator=n, denominator=d)) for t, n, d in signatures]
    k = 0.0
    while k < beats:
        events += [(int(k * ppq), mido.Message("note_on", channel=0, note=72, velocity=80)),
                   (int(k * ppq) + ppq // 2, mido.Message("note_off", channel=0, note=72))]
        k += melody_every
    for pos in kicks or []:
        events += [(int(pos * ppq), mido.Message("note_on", channel=9, note=36, velocity=110)),
                   (int(pos * ppq) + 10, mido.Message("note_off", channel=9, note=36))]
    for pos in snares or []:
        events += [(int(pos * ppq), mido.Message("note_on", channel=9, note=38, velocity=110)),
                   (int(pos * ppq) + 10, mido.Message("note_off", channel=9, note=38))]
    for pos in bass or []:
        events += [(int(pos * ppq), mido.Message("note_on", channel=1, note=40, velocity=100)),
                   (int(pos * ppq) + ppq // 2, mido.Message("note_off", channel=1, note=40))]
    track, last = mido.MidiTrack(), 0
    for t, msg in sorted(events, key=lambda e: e[0]):
        track.append(msg.copy(time=t - last))
        last = t
    mid.tracks.append(track)
    buf = io.BytesIO()
    mid.save(file=buf)
    return buf.getvalue()


def labels(data):
    return midilabels.labels(midilabels.Song(midilabels.read(data)))


class ListenerTaps(unittest.TestCase):
    def test_counting_by_signature_and_tempo(self):
        # (case, file, beats per bar, ticks between beats, ticks between downbeats, tempo)
        cases = [
            ("4/4", midi(), 4, PPQ, 4 * PPQ, 120),
            ("3/4", midi(((0, 3, 4),), beats=60), 3, PPQ, 3 * PPQ, 120),
            ("6/8 in dotted quarters", midi(((0, 6, 8),), bpm=180, beats=60, melody_every=0.5), 2, 3 * PPQ // 2, 3 * PPQ, 120),
            ("12/8 in dotted quarters", midi(((0, 12, 8),), bpm=150, beats=60, melody_every=0.5), 4, 3 * PPQ // 2, 6 * PPQ, 100),
            ("2/2 in halves", midi(((0, 2, 2),), bpm=170, beats=64), 2, 2 * PPQ, 4 * PPQ, 85),
            ("fast 4/4 in halves", midi(bpm=240, beats=96), 2, 2 * PPQ, 4 * PPQ, 120),
            ("fast 4/4 in halves, backbeat on 2 and 4", midi(bpm=240, beats=96, snares=range(1, 96, 2)), 2, 2 * PPQ,
             4 * PPQ, 120),
            ("backbeat on 2 and 4", midi(snares=range(1, 64, 2)), 4, PPQ, 4 * PPQ, 120),
        ]
        for name, data, per_bar, beat, bar, bpm in cases:
            with self.subTest(name):
                lab = labels(data)
                self.assertIsInstance(lab, dict, lab)
                self.assertEqual(lab["per_bar"], per_bar)
                self.assertEqual({b - a for a, b in zip(lab["beats"], lab["beats"][1:])}, {beat})
                self.assertEqual({b - a for a, b in zip(lab["downbeats"], lab["downbeats"][1:])}, {bar})
                self.assertAlmostEqual(lab["bpm"], bpm, places=3)

    def test_songs_that_cannot_be_labelled_surely_are_left_out(self):
        cases = [
            ("a beat not the music's", midi(ppq=89), "89 ticks per beat"),
            ("too slow to tap", midi(bpm=35), "outside what a listener taps"),
            ("too fast in bars of 3", midi(((0, 3, 4),), bpm=250, beats=60), "do not halve"),
            ("nothing played", midi(beats=0), "no notes"),
            ("played without a click", midi(melody_every=0.6180339), "played without a click"),
            ("a backbeat an eighth off the file's beats", midi(snares=[4 * b + 1.5 for b in range(16)] +
                                                             [4 * b + 3.5 for b in range(16)]), "between the file's beats"),
        ]
        for name, data, reason in cases:
            with self.subTest(name):
                lab = labels(data)
                self.assertIsInstance(lab, str)
                self.assertIn(reason, lab)

    def test_a_pickup_puts_the_downbeats_on_the_bar_lines(self):
        # One quarter of pickup written as a 1/4 bar, then 4/4.
        lab = labels(midi(((0, 1, 4), (PPQ, 4, 4)), beats=65))
        self.assertEqual(lab["per_bar"], 4)
        self.assertEqual(lab["beats"][0], 0)
        self.assertEqual(lab["downbeats"][:3], [PPQ, 5 * PPQ, 9 * PPQ])
        # An eighth of pickup: no beat of its own, the first beat is the first bar line.
        lab = labels(midi(((0, 1, 8), (PPQ // 2, 4, 4)), beats=64))
        self.assertEqual(lab["beats"][0], PPQ // 2)
        self.assertEqual(lab["downbeats"][0], PPQ // 2)

    def test_bar_phase_from_kick_and_bass(self):
        # Kick and bass on the second quarter of every written bar: the music's bar line.
        off = [4 * b + 1 for b in range(16)]
        cases = [
            ("no signature, kick and bass say where", midi((), kicks=off, bass=off), "kick and bass", PPQ),
            ("signature contradicted", midi(kicks=off, bass=off), "kick and bass", PPQ),
            ("signature agreed", midi(kicks=[4 * b for b in range(16)]), "bars", 0),
            ("no signature, nothing tells", midi(()), "unknown", None),
        ]
        for name, data, phase, first in cases:
            with self.subTest(name):
                lab = labels(data)
                self.assertEqual(lab["phase"], phase)
                if first is None:
                    self.assertIsNone(lab["downbeats"])
                else:
                    self.assertEqual(lab["downbeats"][0], first)
                    self.assertEqual(lab["downbeats"][1] - lab["downbeats"][0], 4 * PPQ)

    def test_a_song_that_changes_meter_keeps_its_bars_but_no_meter(self):
        lab = labels(midi(((0, 4, 4), (16 * PPQ, 3, 4)), beats=40))
        self.assertIsNone(lab["per_bar"])
        self.assertEqual(lab["downbeats"][:6], [0, 4 * PPQ, 8 * PPQ, 12 * PPQ, 16 * PPQ, 19 * PPQ])

    def test_unreadable_key_signature_reads_as_c(self):
        data = bytearray(midi())
        at = data.index(b"\xff\x58")  # put a key signature with mode 255 before the time signature
        data[at:at] = b"\xff\x59\x02\xff\xff\x00"
        data[18:22] = (int.from_bytes(data[18:22], "big") + 6).to_bytes(4, "big")
        self.assertIsInstance(labels(bytes(data)), dict)


if __name__ == "__main__":
    unittest.main()
