"""The training material's beat and downbeat labels: what counts as a beat in each meter."""
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

import mido

import material

ROCK_IN_SIX = """Time 3/4
Begin Drum-Snare
  Tone     SnareDrum1
  Sequence { 2.5 0 60 } /
End
"""
BACKBEAT_ON_ONE_TOO = ROCK_IN_SIX.replace("{ 2.5 0 60 } /", "{ 2.5 0 60 } \\\n           { 1.0 0 60; 2.5 0 90 }")
WALTZ = ROCK_IN_SIX.replace("2.5 0 60", "2 0 60; 3 0 60")


class Counting(unittest.TestCase):
    def test_snare_between_the_beats_means_six_eight(self):
        for text, expected in ((ROCK_IN_SIX, True), (BACKBEAT_ON_ONE_TOO, False), (WALTZ, False),
                               ("Time 3\nBegin Drum-Kick\n Sequence { 1.5 0 90 }\nEnd\n", False)):
            with self.subTest(text=text):
                self.assertEqual(material.offbeat_snare(text), expected)

    def test_beats_per_bar(self):
        ppq = 192
        cases = [
            # signature, MMA quarters per bar, plays 6/8, (beats per bar, ticks per beat, ticks per bar)
            ((4, 4), 4, False, (4, 192, 768)),
            ((3, 4), 3, False, (3, 192, 576)),
            ((2, 4), 2, False, (2, 192, 384)),
            ((6, 8), 3, False, (2, 288, 576)),
            ((3, 4), 3, True, (2, 288, 576)),
            # MMA's 6/8 grooves: six MMA beats to the bar, each one eighth
            ((6, 8), 6, False, (2, 576, 1152)),
            # MMA bars whose length the MIDI signature contradicts, as some grooves write them
            ((4, 4), 3, False, None),
            ((6, 8), 2, False, None),
            ((6, 8), 4, False, None),
            ((4, 4), 6, False, None),
        ]
        for sig, quarters, six_eight, expected in cases:
            with self.subTest(sig=sig, quarters=quarters, six_eight=six_eight):
                self.assertEqual(material.counting(sig, ppq, quarters, six_eight), expected)

    def test_tempo_map_and_signature_from_the_midi_file(self):
        for signature in ((3, 4), None):
            with self.subTest(signature=signature), tempfile.TemporaryDirectory() as tmp:
                mid = mido.MidiFile(ticks_per_beat=192)
                track = mido.MidiTrack()
                mid.tracks.append(track)
                track.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
                if signature:
                    track.append(mido.MetaMessage("time_signature", numerator=3, denominator=4, time=0))
                track.append(mido.MetaMessage("set_tempo", tempo=1000000, time=768))
                track.append(mido.MetaMessage("end_of_track", time=384))
                path = os.path.join(tmp, "t.mid")
                mid.save(path)
                sig, ppq, seconds = material.annotations(path)
                self.assertEqual(sig, signature or (4, 4))
                self.assertEqual(ppq, 192)
                self.assertAlmostEqual(seconds(384), 1.0)
                self.assertAlmostEqual(seconds(768), 2.0)
                self.assertAlmostEqual(seconds(960), 3.0)

    @unittest.skipUnless(os.path.isdir(material.LIB), "MMA's groove library is not installed")
    def test_the_library_groove_that_plays_six_eight(self):
        felt = {family: six for family, time, _, six in material.groove_files() if time in ("3", "3/4")}
        self.assertTrue(felt["zoom/rock34"])
        for family in ("zoom/bald34", "stdlib/waltz", "stdlib/countrywaltz", "casio/jazzwaltz"):
            with self.subTest(family=family):
                self.assertFalse(felt[family])

    @unittest.skipUnless(os.path.isdir(material.LIB), "MMA's groove library is not installed")
    def test_the_library_grooves_in_six_eight_stay_apart(self):
        six = {family for family, _, _, _ in material.groove_files(material.COMPOUND)}
        simple = {family for family, _, _, _ in material.groove_files()}
        self.assertIn("stdlib/68swing", six)
        self.assertNotIn("stdlib/swing", six)
        self.assertNotIn("stdlib/68swing", simple)


def kit_hits(lines, track):
    """(position in MMA beats, velocity) of one kit track's sequence."""
    seq = next((l for l in lines if l.startswith(f"Drum-{track} Sequence")), None)
    if seq is None:
        return []
    return [(float(p), int(v)) for p, _, v in (e.split() for e in re.search(r"\{(.*)\}", seq).group(1).split(";"))]


class DrumKits(unittest.TestCase):
    # feel: (eighths to the bar, where the backbeat may fall, the beats the labels count)
    FEELS = {"four": (8, ({2.0, 4.0},), {1.0, 2.0, 3.0, 4.0}),
             "three": (6, ({2.0, 3.0}, {2.0}, {3.0}), {1.0, 2.0, 3.0}),
             "oompah": (6, ({2.0, 3.0}, set()), {1.0, 2.0, 3.0}),
             "six": (6, ({2.5},), {1.0, 2.5})}

    def test_each_feel_puts_kick_and_snare_where_its_beats_are(self):
        rng = random.Random(5)
        for feel, (eighths, backbeats, beats) in self.FEELS.items():
            for _ in range(40):
                lines = material.drum_kit(rng, feel)
                with self.subTest(feel=feel, lines=lines):
                    self.assertEqual(lines[0], "AllTracks Drum Off")
                    kick, snare, hats = (kit_hits(lines, t) for t in ("PKick", "PSnare", "PHat"))
                    self.assertIn((1.0, 110 if feel != "oompah" else kick[0][1]), kick)
                    if feel == "oompah":
                        # oom on 1 only, pah-pah on 2 and 3 only
                        self.assertEqual([p for p, _ in kick], [1.0])
                        self.assertEqual({p for p, _ in hats + snare}, {2.0, 3.0})
                    self.assertIn({p for p, v in snare if v > 60}, backbeats)
                    self.assertFalse({p for p, _ in kick} & {p for p, v in snare if v > 60})
                    for p, v in kick + snare + hats:
                        self.assertTrue(1.0 <= p < 1.0 + eighths / 2 and (p * 4) % 1 == 0)
                    # hats are accented on the counted beats only
                    self.assertTrue(all((v == 90) == (p in beats) for p, v in hats))
                    if feel == "six":
                        self.assertTrue(material.offbeat_snare(
                            "Begin Drum-Snare\n Sequence {%s}\nEnd" % "; ".join(f"{p:g} 0 {v}" for p, v in snare if v > 60)))

    def test_a_rock_kit_keeps_the_backbeat_on_two_and_four_under_faster_hats_and_chugs(self):
        rng = random.Random(8)
        steps = set()
        for _ in range(60):
            lines = material.rock_kit(rng)
            with self.subTest(lines=lines):
                kick, snare, hats = (kit_hits(lines, t) for t in ("PKick", "PSnare", "PHat"))
                self.assertEqual(snare, [(2.0, 110), (4.0, 110)])
                self.assertIn((1.0, 110), kick)
                self.assertFalse({p for p, _ in kick} & {2.0, 4.0})
                chug = re.search(r"Bass-Chug Sequence \{(.*)\}", "\n".join(lines)).group(1).split(";")
                chug = [(float(p), d, n, int(v)) for p, d, n, v in (e.split() for e in chug)]
                for hits in (hats, [(p, v) for p, _, _, v in chug]):
                    gaps = {b - a for (a, _), (b, _) in zip(hits, hits[1:])}
                    self.assertEqual(len(gaps), 1)
                    self.assertEqual(hits[0][0], 1.0)
                    self.assertEqual(len(hits) * gaps.pop(), 4.0)
                # hats are loudest on the beats; a chug always on the 1, and a riff's accents
                # are where the kick is
                self.assertTrue(all((v == 90) == (p % 1 == 0) for p, v in hats))
                accents = {p for p, _, _, v in chug if v == 105}
                self.assertIn(1.0, accents)
                if accents not in ({p for p, _, _, _ in chug}, {p for p, _, _, _ in chug if p % 1 == 0}):
                    self.assertEqual(accents, {p for p, _ in kick})
                self.assertEqual({n for _, _, n, _ in chug}, {"1"})
                steps.add((len(hats), len(chug)))
        self.assertTrue({16, 8} <= {h for h, _ in steps} and {16, 8} <= {c for _, c in steps})

    @unittest.skipUnless(shutil.which("mma") and os.path.isdir(material.LIB), "MMA is not installed")
    def test_the_kit_replaces_the_groove_drums_in_every_bar_across_groove_switches(self):
        # (kit, beats to the bar, grooves switched between, chug notes to the bar)
        rock = material.rock_kit(random.Random(3))
        cases = [(material.drum_kit(random.Random(2), "six"), 3, ("Waltz", "WaltzSus", "Waltz"), 0),
                 (rock, 4, ("BasicRock", "8Beat", "Folk"), len(re.search(r"Chug Sequence \{(.*)\}", "\n".join(rock)).group(1).split(";")))]
        for kit, per_bar, grooves, chugs in cases:
            with self.subTest(grooves=grooves):
                settings = kit + ["AllTracks RTime 0"]
                src = "Tempo 120\n" + "".join(f"Groove {g}\n" + "\n".join(settings) + f"\n{bar} C\n"
                                               for bar, g in enumerate(grooves, 1))
                with tempfile.TemporaryDirectory() as tmp:
                    path, mid = os.path.join(tmp, "s.mma"), os.path.join(tmp, "s.mid")
                    with open(path, "w") as fh:
                        fh.write(src)
                    subprocess.run(["mma", path, "-f", mid], capture_output=True, check=True)
                    f = mido.MidiFile(mid)
                    drums, guitar = [], {}
                    for track in f.tracks:
                        now = 0
                        for e in track:
                            now += e.time
                            if e.type == "program_change" and e.program in (29, 30, 28, 34):
                                guitar.setdefault(e.channel, [])
                            if e.type == "note_on" and e.velocity > 0:
                                if e.channel == 9:
                                    drums.append((now / f.ticks_per_beat, e.note))
                                guitar.get(e.channel, []).append(now // (per_bar * f.ticks_per_beat))
                kicks = [bar * per_bar + p - 1 for bar in range(3) for p, _ in kit_hits(kit, "PKick")]
                self.assertEqual(sorted(t for t, note in drums if note == 36), sorted(kicks))
                self.assertEqual(len(drums), 3 * sum(len(kit_hits(kit, t)) for t in ("PKick", "PSnare", "PHat")))
                if chugs:
                    # the chug goes on through every groove
                    self.assertIn([b for b in range(3) for _ in range(chugs)], [sorted(v) for v in guitar.values()])

    @unittest.skipUnless(shutil.which("mma") and shutil.which("fluidsynth") and os.path.isdir(material.LIB),
                         "MMA or FluidSynth is not installed")
    def test_no_kit_in_quarters_under_a_signature_in_eighths(self):
        # afro-cuban writes bars of 3 quarters under 6/8: its labels count dotted quarters,
        # which only a kit felt as 6/8 plays.
        family = next(f for f in material.groove_files() if f[0] == "stdlib/afro-cuban")
        results = []
        with tempfile.TemporaryDirectory() as tmp:
            for seed in range(6):
                job = (seed, family[0], family[1], family[2], family[3], seed, tmp, None, "patterns")
                results.append(material.make_one(job))
            rendered = len(os.listdir(tmp))
        skips = [r for r in results if r is not None]
        self.assertTrue(skips)
        self.assertTrue(all(r[0] == "a kit in quarters under a signature in eighths" for r in skips), skips)
        self.assertEqual(rendered, len(results) - len(skips))


class Tempo(unittest.TestCase):
    def test_each_kind_of_song_keeps_to_its_tempo_range(self):
        # (MMA quarters per bar, kind, lowest and highest MMA tempo)
        cases = [(4, "full", 60, 190), (3, "sparse", 60, 190), (4, "slow", 60, 85), (3, "slow", 60, 85),
                 (4, "rock", 64, 116),
                 # 6/8 counts eighths; a slow song in 6/8 is still a 6/8 song
                 (6, "full", 135, 285), (6, "slow", 135, 285)]
        for per_bar, kind, low, high in cases:
            with self.subTest(per_bar=per_bar, kind=kind):
                rng = random.Random(3)
                tempos = [material.song_tempo(rng, per_bar, kind) for _ in range(500)]
                self.assertGreaterEqual(min(tempos), low)
                self.assertLessEqual(max(tempos), high)
                self.assertGreater(max(tempos) - min(tempos), 0.8 * (high - low))


if __name__ == "__main__":
    unittest.main()
