"""Blending trained weights back with the start."""
import importlib.util
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


@unittest.skipUnless(importlib.util.find_spec("torch"), "torch is a training-only package")
class Blend(unittest.TestCase):
    def test_shares_between_the_two(self):
        import torch
        from blend import blend
        from model import BeatNet
        torch.manual_seed(5)
        start, trained = BeatNet(8).state_dict(), BeatNet(8).state_dict()
        for share in (0.0, 0.3, 1.0):
            with self.subTest(share=share):
                out = blend(start, trained, share)
                for name, a in start.items():
                    expect = a + (trained[name] - a) * share if a.is_floating_point() else trained[name]
                    torch.testing.assert_close(out[name], expect)
                    self.assertEqual(out[name].dtype, a.dtype)

    def test_refuses_what_is_no_blend(self):
        import torch
        from blend import blend
        from model import BeatNet
        narrow, wide = BeatNet(8).state_dict(), BeatNet(16).state_dict()
        cases = [("other width", narrow, wide, 0.5),
                 ("missing weight", narrow, {k: v for k, v in narrow.items() if k != "out.bias"}, 0.5),
                 ("share above 1", narrow, narrow, 1.5),
                 ("negative share", narrow, narrow, -0.1)]
        for label, a, b, share in cases:
            with self.subTest(label):
                with self.assertRaises(ValueError):
                    blend(a, b, share)


if __name__ == "__main__":
    unittest.main()
