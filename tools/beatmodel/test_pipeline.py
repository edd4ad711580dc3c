"""How the held-out pipeline check judges an analysis against a song's labels."""
import importlib.util
import json
import unittest

import numpy as np

from pipeline import f_measures, judge, speech_ok


def song(time, per_bar, bpm, bars=16, downbeats_known=True):
    beats = np.arange(bars * (per_bar or 4)) * 60.0 / bpm
    return {"beats": beats, "downbeats": beats[::per_bar or 4] if downbeats_known else np.zeros(0),
            "meta": json.dumps({"time": time, "per_bar": per_bar, "downbeats_known": downbeats_known})}


def analysis(tempo, meter, first_one):
    beats = [first_one + k * 60.0 / tempo for k in range(8)]
    return {"tempo": tempo, "beatsPerBar": meter, "one": 0, "beats": beats}


class Judge(unittest.TestCase):
    def test_readings(self):
        six_eight = song("3/4", 2, 90.0)  # dotted quarters at 90: quarters at 135
        cases = [
            (six_eight, analysis(90.0, 4, 0.0), (True, True, True)),
            (six_eight, analysis(135.0, 3, 0.0), (True, True, True)),
            (six_eight, analysis(135.0, 4, 0.0), (False, True, True)),
            (six_eight, analysis(90.0, 3, 0.0), (False, True, True)),
            (song("2/4", 2, 90.0), analysis(135.0, 3, 0.0), (False, False, True)),
            (song("3", 3, 120.0), analysis(120.0, 3, 0.5), (True, True, False)),
            (song("4", 4, 120.0), analysis(120.0, 3, 0.0), (True, False, True)),
        ]
        for s, a, expected in cases:
            with self.subTest(time=json.loads(s["meta"])["time"], tempo=a["tempo"], meter=a["beatsPerBar"]):
                got = judge(s, a)
                self.assertEqual(got, expected)
                # The all-right count needs plain bools: numpy's False is not `False`.
                self.assertTrue(all(x is None or type(x) is bool for x in got), got)

    def test_the_1_may_fall_in_bars_before_the_first_annotated_downbeat(self):
        # Bar lines annotated from the fourth beat on: the three beats before are a lead-in.
        s = song("4/4", 4, 120.0)
        s["downbeats"] = s["beats"][3::4]
        cases = [(1.5, True), (3.5, True), (-0.5, True),  # on the annotated 1s; a bar before the music
                 (0.0, False), (1.0, False), (0.25, False), (-1.0, False), (2.0, False)]
        for first_one, ok in cases:
            with self.subTest(first_one=first_one):
                self.assertIs(judge(s, analysis(120.0, 4, first_one))[2], ok)

    def test_meter_and_the_1_only_where_the_song_has_them(self):
        cases = [
            # a song that changes meter, one in 7, one whose bar lines are unknown
            (song("mixed", None, 120.0), analysis(120.0, 4, 0.0), (True, None, None)),
            (song("7/4", 7, 120.0), analysis(120.0, 4, 0.0), (True, None, None)),
            (song("4/4", 4, 120.0, downbeats_known=False), analysis(120.0, 4, 0.5), (True, True, None)),
            (song("mixed", None, 120.0), {"error": "no beat"}, (False, None, None)),
        ]
        for s, a, expected in cases:
            with self.subTest(time=json.loads(s["meta"])["time"], analysis=a):
                self.assertEqual(judge(s, a), expected)

    def test_no_analysis_is_wrong_everywhere(self):
        self.assertEqual(judge(song("4", 4, 120.0), {"error": "unreadable"}), (False, False, False))

    @unittest.skipUnless(importlib.util.find_spec("mir_eval"), "mir_eval is a training-only package")
    def test_downbeats_of_the_analysis_count_from_its_1(self):
        s = song("4", 4, 120.0)
        a = analysis(120.0, 4, 0.0)
        a["beats"] = list(s["beats"])
        for one, fd in ((0, 1.0), (1, 0.0), (4, 1.0)):
            with self.subTest(one=one):
                a["one"] = one
                fb, got = f_measures(s, a)
                self.assertAlmostEqual(fb, 1.0)
                self.assertAlmostEqual(got, fd)
        self.assertIsNone(f_measures(song("4", 4, 120.0, downbeats_known=False), a)[1])

    def test_speech_must_not_come_back_with_a_steady_grid(self):
        cases = [({"error": "no beat"}, True), ({"kind": 2, "steady": False, "beats": [1.0, 2.0]}, True),
                 ({"kind": 1, "steady": False, "beats": [1.0, 2.0]}, True),
                 ({"kind": 1, "steady": True, "loose": True, "beats": [1.0, 2.0]}, False),
                 ({"kind": 0, "steady": True, "beats": [1.0, 2.0]}, False)]
        for a, ok in cases:
            with self.subTest(analysis=a):
                self.assertEqual(speech_ok(a), ok)


if __name__ == "__main__":
    unittest.main()
