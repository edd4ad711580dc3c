"""The Python front end must give the engine's log-mel spectrogram to 1e-4."""
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import logmel  # noqa: E402

DUMP = os.environ.get("TACTORA_LOGMEL_DUMP")
BANK = os.environ.get("TACTORA_MEL_BANK")


def signals():
    """name: (signal, tolerance). The engine's FFT is single precision: its rounding floor,
    about 1e-7 of the frame's peak, shows in bands that are otherwise digitally silent
    (pure tones, a lone sample), where it moves values near 0 by up to 2e-4. Recordings
    always have a noise floor far above it, and there 1e-4 holds."""
    rng = np.random.default_rng(5)
    t = np.arange(22050 * 3) / 22050.0
    tones = 0.3 * np.sin(2 * np.pi * 440 * t) + 0.2 * np.sin(2 * np.pi * 3000.5 * t)
    floor = rng.normal(0, 3e-4, len(t))
    chord = sum(0.1 * np.sin(2 * np.pi * f * t) for f in (110, 277.2, 329.6, 880, 5000))
    clicks = np.zeros(22050 * 2)
    clicks[::11025] = 0.9
    loud_noise = np.clip(rng.normal(0, 0.5, 22050), -1, 1)
    quiet = rng.normal(0, 1e-4, 30000)
    fade = rng.normal(0, 0.3, 40000) * np.linspace(1, 0, 40000) ** 4
    return {
        "tones over a noise floor": (tones + floor, 1e-4),
        "chord over a noise floor": (chord + floor, 1e-4),
        "clicks": (clicks, 1e-4),
        "loud noise": (loud_noise, 1e-4),
        "near silence": (quiet, 1e-4),
        "fade out": (fade, 1e-4),
        "shorter than a window": (rng.normal(0, 0.2, 300), 1e-4),
        "silence": (np.zeros(5000), 1e-4),
        "pure tones": (tones, 5e-4),
        "one sample": (np.array([0.5]), 5e-4),
    }


@unittest.skipUnless(DUMP and BANK, "needs the engine's dump program and mel bank (run through CTest)")
class FrontEndAgreesWithEngine(unittest.TestCase):
    def engine(self, x):
        with tempfile.TemporaryDirectory() as tmp:
            src, dst = os.path.join(tmp, "in.f32"), os.path.join(tmp, "out.f32")
            x.astype("<f4").tofile(src)
            subprocess.run([DUMP, src, dst], check=True)
            return np.fromfile(dst, dtype="<f4").reshape(-1, 128)

    def test_bank_follows_the_rule(self):
        built = logmel.read_bank(BANK)
        np.testing.assert_allclose(logmel.mel_bank(), built, atol=1e-6, rtol=0)

    def test_same_spectrogram(self):
        for name, (x, tolerance) in signals().items():
            with self.subTest(signal=name):
                x = x.astype(np.float32)
                ours = logmel.log_mel(x, logmel.read_bank(BANK))
                theirs = self.engine(x)
                self.assertEqual(ours.shape, (len(x) // 441 + 1, 128))
                self.assertEqual(ours.shape, theirs.shape)
                self.assertLessEqual(float(np.max(np.abs(ours - theirs))), tolerance)


if __name__ == "__main__":
    unittest.main()
