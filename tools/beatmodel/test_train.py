"""The frames the training loss weighs up: halfway between two beats or two downbeats."""
import importlib.util
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


@unittest.skipUnless(importlib.util.find_spec("torch") and importlib.util.find_spec("mir_eval"),
                     "torch and mir_eval are training-only packages")
class Halfway(unittest.TestCase):
    def test_marks_the_middle_of_each_gap(self):
        import numpy as np
        from train import between
        cases = [
            # (label times, frames, marked frames)
            ("even beats at 100 BPM", [1.0, 1.6, 2.2, 2.8], 300, [64, 65, 66, 94, 95, 96, 124, 125, 126]),
            ("a pause marks nothing", [1.0, 1.6, 2.2, 2.8, 4.4, 5.0], 300,
             [64, 65, 66, 94, 95, 96, 124, 125, 126, 234, 235, 236]),
            ("the middle past the end is cut", [1.0, 2.0, 3.0], 126, [74, 75, 76, 124, 125]),
            ("two labels give no usual gap", [1.0, 2.0], 300, []),
            ("no labels, as in speech", [], 300, []),
        ]
        for name, times, frames, marked in cases:
            with self.subTest(name):
                got = between(times, frames)
                self.assertEqual(len(got), frames)
                self.assertEqual(list(np.flatnonzero(got)), marked)

    def test_labelled_frames_are_never_weighed_as_halfway(self):
        """Beats at 120 BPM in bars of four: beat 3 is the downbeats' halfway mark but a
        beat, so the beat loss must not push it down."""
        import json
        import tempfile

        import numpy as np
        from train import Song
        beats = np.arange(1.0, 9.0, 0.5)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "song.npz")
            np.savez(path, spect=np.zeros((500, 128), np.float16), beats=beats, downbeats=beats[::4],
                     meta=json.dumps({"per_bar": 4}))
            song = Song(path)
        self.assertFalse(np.any(song.hb * song.tb))
        self.assertFalse(np.any(song.hd * song.td))
        self.assertTrue(song.hb.any() and song.hd.any())
        self.assertEqual(song.td[int(beats[2] * 50)], 0.0)
        self.assertEqual(song.hd[int(beats[2] * 50)], 1.0)
        self.assertEqual(song.tb[int(beats[2] * 50)], 1.0)


@unittest.skipUnless(importlib.util.find_spec("torch") and importlib.util.find_spec("mir_eval"),
                     "torch and mir_eval are training-only packages")
class DrawWeights(unittest.TestCase):
    def test_each_kind_of_song_gets_its_own_weight(self):
        from types import SimpleNamespace

        from train import song_weights

        def song(speech=False, **meta):
            return SimpleNamespace(meta={"per_bar": 4, **meta}, speech=speech)
        songs = [
            song(),                                         # a groove
            song(per_bar=3),                                # a waltz: twice
            song(composed=True, drums=True),                # composed, with drums
            song(composed=True, drums=False),               # composed, drums muted
            song(composed=True, drums=False, per_bar=3),    # both
            song(composed=True),                            # no drums key: as with drums
            song(speech=True, per_bar=0),
            song(rock=True),
            song(rock=True, drums=False),                   # drumless rock is rock, not composed
        ]
        got = song_weights(songs, composed=2.0, speech=3.0, rock=5.0, drumless=7.0)
        want = [1.0, 2.0, 2.0, 14.0, 28.0, 2.0, 3.0, 5.0, 5.0]
        for i, (g, w) in enumerate(zip(got, want)):
            with self.subTest(song=i):
                self.assertAlmostEqual(g, w / sum(want))


if __name__ == "__main__":
    unittest.main()
