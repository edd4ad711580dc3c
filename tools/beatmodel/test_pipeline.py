"""How the held-out pipeline check judges an analysis against a song's labels."""
import json
import unittest

import numpy as np

from pipeline import judge


def song(time, per_bar, bpm, bars=16):
    beats = np.arange(bars * per_bar) * 60.0 / bpm
    return {"beats": beats, "downbeats": beats[::per_bar],
            "meta": json.dumps({"time": time, "per_bar": per_bar})}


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
                self.assertEqual(judge(s, a), expected)

    def test_no_analysis_is_wrong_everywhere(self):
        self.assertEqual(judge(song("4", 4, 120.0), {"error": "unreadable"}), (False, False, False))


if __name__ == "__main__":
    unittest.main()
