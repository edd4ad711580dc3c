"""Composed material: labels follow the breathing tempo map, drums come off cleanly, LMMS
projects and Doom WADs are read right, and held-out speech stays apart from training."""
import os
import random
import shutil
import struct
import unittest
import unittest.mock

import mido
import numpy as np

import composed
import midilabels
import onetempo
import sources
import speech
from test_midilabels import PPQ, midi


def notes(mid):
    return [(t, m.channel, m.note) for tr in composed.absolute(mid) for t, m in tr if m.type == "note_on"]


class Breathing(unittest.TestCase):
    def test_labels_follow_the_new_tempo_map(self):
        data = midi(bpm=120, beats=32, kicks=[0, 8])
        mid = midilabels.read(data)
        song = midilabels.Song(mid)
        lab = midilabels.labels(song)
        beats = lab["beats"]
        factors = np.ones(len(beats))
        factors[3], factors[4], factors[10] = 0.5, 2.0, 1.25
        breathed = midilabels.Song(composed.with_tempo_factors(mid, song, beats, factors))
        gaps = np.diff([breathed.seconds(b) for b in beats])
        expected = 0.5 / factors[:-1]
        np.testing.assert_allclose(gaps, expected, atol=2e-6)
        # The notes themselves keep their ticks: only the map changed.
        self.assertEqual(notes(mid), notes(composed.with_tempo_factors(mid, song, beats, factors)))

    def test_a_slowed_copy_keeps_its_labels_on_the_new_time(self):
        for bpm, factor, with_tempo in ((120.0, 0.5, True), (150.0, 0.6, True), (120.0, 0.75, False)):
            with self.subTest(bpm=bpm, factor=factor, with_tempo=with_tempo):
                mid = midilabels.read(midi(bpm=bpm, beats=32, kicks=[0, 8]))
                if not with_tempo:  # a file without tempo events plays at 120
                    for tr in mid.tracks:
                        tr[:] = [m for m in tr if m.type != "set_tempo"]
                lab = midilabels.labels(midilabels.Song(mid))
                slow = midilabels.Song(composed.slowed(mid, factor))
                gaps = np.diff([slow.seconds(b) for b in lab["beats"]])
                np.testing.assert_allclose(gaps, 60.0 / bpm / factor, rtol=1e-5)
                self.assertEqual(notes(mid), notes(composed.slowed(mid, factor)))

    def test_slowing_lands_between_55_and_90_bpm_or_leaves_the_song_out(self):
        rng = random.Random(3)
        for bpm in (64.0, 70.0, 100.0, 140.0, 180.0, 199.0):
            for _ in range(50):
                f = composed.slow_factor(rng, bpm)
                if bpm * 0.85 < 55.0 or bpm * 0.5 > 90.0:
                    self.assertIsNone(f, bpm)
                    break
                self.assertTrue(55.0 - 1e-9 <= bpm * f <= 90.0 + 1e-9 and 0.5 <= f <= 0.85, (bpm, f))

    def test_breathing_stays_musical(self):
        beats = list(range(0, 400 * PPQ, PPQ))
        downs = beats[::4]
        for seed in range(30):
            with self.subTest(seed=seed):
                f = composed.breathing(random.Random(seed), beats, downs, 4)
                self.assertEqual(len(f), len(beats))
                # never stopped or rushed beyond what a player does: held notes at most
                # three times as long, no beat more than 1.4 times as fast
                self.assertGreaterEqual(f.min(), 0.33)
                self.assertLessEqual(f.max(), 1.35)
                self.assertGreater(f.max() - f.min(), 0.05)


def clicks(mono, rate=22050):
    """Onset times of well separated clicks."""
    loud = np.flatnonzero(np.abs(mono) > 0.2 * np.abs(mono).max())
    return loud[np.concatenate([[True], np.diff(loud) > rate // 10])] / rate


class OnTime(unittest.TestCase):
    def breathed(self):
        mid = midilabels.read(midi(bpm=120, beats=160, kicks=list(range(160))))
        song = midilabels.Song(mid)
        beats = midilabels.labels(song)["beats"]
        factors = 1 + 0.3 * np.sin(np.arange(len(beats)) / 5.0)
        mid = composed.with_tempo_factors(mid, song, beats, factors)
        return mid, [midilabels.Song(mid).seconds(b) for b in beats]

    def test_one_tempo_keeps_every_event_at_its_time(self):
        mid, times = self.breathed()
        flat = onetempo.one_tempo(mid)
        self.assertEqual(len([m for tr in flat.tracks for m in tr if m.type == "set_tempo"]), 1)
        kicks = [t / 1920.0 for t, m in composed.absolute(flat)[0] if m.type == "note_on" and m.channel == 9]
        np.testing.assert_allclose(kicks, times, atol=3e-4)

    def test_of_two_tempos_on_one_tick_the_later_holds(self):
        mid = midilabels.read(midi(bpm=120, beats=8, kicks=list(range(8))))
        track = mid.tracks[0]
        track.insert(0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(70), time=0))
        kicks = [t for t, m in composed.absolute(onetempo.one_tempo(mid))[0] if m.type == "note_on" and m.channel == 9]
        self.assertEqual(kicks, [k * 960 for k in range(8)])

    @unittest.skipUnless(shutil.which("fluidsynth") and os.path.exists(composed.GM_FONTS[0]),
                         "FluidSynth and its GM font are not installed")
    def test_a_tempo_change_on_every_beat_renders_on_time(self):
        mid, times = self.breathed()
        mono = composed.fluidsynth(composed.drums_only(mid), composed.GM_FONTS[0], random.Random(1))
        heard = clicks(mono)
        self.assertEqual(len(heard), len(times))
        # the drum's attack lags its note by a few milliseconds; nothing may build up
        lag = heard - np.array(times)
        self.assertLess(float(np.max(np.abs(lag - np.median(lag)))), 0.006)


class DrumChannel(unittest.TestCase):
    def test_muting_and_soloing_the_drums(self):
        mid = midilabels.read(midi(beats=8, kicks=[0, 2, 4], bass=[1, 3]))
        muted = notes(composed.without_drums(mid))
        self.assertTrue(muted)
        self.assertFalse([n for n in muted if n[1] == 9])
        self.assertEqual(len(muted), len([n for n in notes(mid) if n[1] != 9]))
        solo = composed.drums_only(mid, 0)
        self.assertEqual([(t, n) for t, _, n in notes(solo)], [(t, n) for t, c, n in notes(mid) if c == 9])
        self.assertEqual({c for _, c, _ in notes(solo)}, {0})
        programs = [m for tr in solo.tracks for m in tr if m.type == "program_change"]
        self.assertEqual([(m.channel, m.program) for m in programs], [(0, 0)])
        # the tempo map stays, so the drums line up with the rest
        self.assertEqual(midilabels.Song(solo).tempos, midilabels.Song(mid).tempos)


PROJECT = """<?xml version="1.0"?><lmms-project><head bpm="%s" timesig_numerator="%d" timesig_denominator="%d"/>
<song><trackcontainer>
<track type="0" name="Kick"/><track type="0" name="Lead"/><track type="0" name="BD 03"/>
<track type="1" name="Beat/Bassline 0"><bbtrack><trackcontainer>
<track type="0" name="hihat_closed01.ogg"/><track type="0" name="Bass"/></trackcontainer></bbtrack></track>
</trackcontainer></song></lmms-project>"""


class Lmms(unittest.TestCase):
    def test_tempo_and_meter_of_a_project(self):
        cases = [(("140", 4, 4), (140.0, 4)), (("120", 3, 4), (120.0, 3)), (("128", 8, 4), (128.0, 4)),
                 (("220", 4, 4), (110.0, 2)), (("210", 3, 4), "do not halve"), (("140", 1, 1), "time signature")]
        for head, expected in cases:
            with self.subTest(head=head):
                got = composed.lmms_song(PROJECT % head)
                if isinstance(expected, str):
                    self.assertIn(expected, got)
                else:
                    self.assertEqual(got, expected)

    def test_drum_tracks_are_muted_by_name(self):
        import xml.etree.ElementTree as ET
        xml, count = composed.lmms_drumless(PROJECT % ("140", 4, 4))
        muted = {t.get("name") for t in ET.fromstring(xml).iter("track") if t.get("muted") == "1"}
        self.assertEqual(muted, {"Kick", "BD 03", "hihat_closed01.ogg"})
        self.assertEqual(count, 3)


class Sources(unittest.TestCase):
    def test_midi_lumps_of_a_wad(self):
        lumps = [(b"D_RUNNIN", b"MThd" + b"\0" * 10), (b"PLAYPAL", b"\1\2\3"), (b"D_E1M1", b"MThd\0\1")]
        data, table = bytearray(), []
        for name, body in lumps:
            table.append((12 + len(data), len(body), name))
            data += body
        wad = b"IWAD" + struct.pack("<ii", len(lumps), 12 + len(data)) + bytes(data)
        wad += b"".join(struct.pack("<ii8s", pos, size, name) for pos, size, name in table)
        self.assertEqual([n for n, _ in sources.wad_music(wad)], ["D_RUNNIN", "D_E1M1"])
        self.assertEqual(sources.wad_music(wad)[1][1], b"MThd\0\1")
        with self.assertRaises(ValueError):
            sources.wad_music(b"PK\3\4" + bytes(20))

    NAMED = frozenset({"simutrans/song0", "simutrans/song20", "simutrans/song40"})

    def test_validation_takes_every_rendering_of_the_named_songs(self):
        songs = [("simutrans", f"song{k}", "midi", None, {"per_bar": 4}) for k in range(45)]
        with unittest.mock.patch.object(composed, "_channels", return_value={0, 9}):
            jobs = composed.plan(songs, "train", 2, "/out", None, 36, validation_songs=self.NAMED)
        picked = composed.validation(jobs)
        self.assertEqual({j[1] for j in picked}, {"song0", "song20", "song40"})
        # Two passes, each with and without drums.
        self.assertEqual(len(picked), 3 * 4)
        self.assertEqual(sorted(j[8] for j in picked),
                         sorted(j[8] for j in jobs if j[1] in ("song0", "song20", "song40")))

    def test_slowed_renderings_keep_the_validation_songs_apart(self):
        songs = [("simutrans", f"song{k}", "midi", None, {"per_bar": 4, "bpm": 60.0 if k == 3 else 120.0})
                 for k in range(45)]
        songs.append(("lmms", "project", "lmms", "<lmms-project/>", (120.0, 4)))
        with unittest.mock.patch.object(composed, "_channels", return_value={0, 9}):
            plain = composed.plan(songs, "train", 1, "/out", None, 36, validation_songs=self.NAMED)
            slow = composed.plan(songs, "train", 1, "/out", None, 36, slow=True, validation_songs=self.NAMED)
        # Too slow already, or an LMMS project: not slowed.
        self.assertNotIn("song3", {j[1] for j in slow})
        self.assertNotIn("project", {j[1] for j in slow})
        self.assertTrue(all(0.5 <= j[10] <= 0.85 for j in slow))
        self.assertTrue(all(j[10] == 1.0 for j in plain))
        self.assertFalse({j[8] for j in plain} & {j[8] for j in slow})
        # The validation songs are the same ones either way.
        self.assertEqual({j[1] for j in composed.validation(slow)}, {"song0", "song20", "song40"})

    def test_a_song_left_out_moves_no_other_across_the_split(self):
        songs = [("simutrans", f"song{k}", "midi", None, {"per_bar": 4}) for k in range(70)]
        named = frozenset({"simutrans/song3", "simutrans/song20", "simutrans/song41", "simutrans/song69"})
        for gone in (None, 0, 3, 10, 20, 40, 68):
            with self.subTest(left_out=gone):
                kept = [x for k, x in enumerate(songs) if k != gone]
                with unittest.mock.patch.object(composed, "_channels", return_value={0, 9}):
                    jobs = composed.plan(kept, "train", 2, "/out", None, 36, validation_songs=named)
                picked = {f"simutrans/{j[1]}" for j in composed.validation(jobs)}
                self.assertEqual(picked, named - {f"simutrans/song{gone}"})
                targets = [j[8] for j in jobs]
                self.assertEqual(len(targets), len(set(targets)))
                # Each song's copies share one number below 1000 in their names.
                numbers = {j[1]: int(os.path.basename(j[8])[:-4]) % 1000 for j in jobs}
                self.assertEqual(len(set(numbers.values())), len(kept))
                self.assertLess(max(numbers.values()), 1000)

    def test_the_named_validation_songs_are_training_songs(self):
        self.assertTrue(all(n.split("/")[0] in sources.TRAIN_SOURCES for n in sources.VALIDATION_SONGS))

    def test_held_out_material_never_meets_training(self):
        self.assertFalse(set(sources.TRAIN_SOURCES) & set(sources.HELD_OUT_SOURCES))
        self.assertFalse(set(speech.TEXTS["train"]) & set(speech.TEXTS["heldout"]))
        self.assertFalse(set(speech.ESPEAK_VARIANTS["train"]) & set(speech.ESPEAK_VARIANTS["heldout"]))
        for engine, voices in speech.VOICES["train"].items():
            self.assertFalse(set(voices) & set(speech.VOICES["heldout"][engine]), engine)


if __name__ == "__main__":
    unittest.main()
