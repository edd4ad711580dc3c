"""What training draws and weighs up, and the network a sitting starts from."""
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
            song(composed=True, drums=True, slowed=0.6),    # slowed
            song(composed=True, drums=False, slowed=0.6),   # slowed, drums muted
        ]
        got = song_weights(songs, composed=2.0, speech=3.0, rock=5.0, drumless=7.0, slow=11.0)
        want = [1.0, 2.0, 2.0, 14.0, 28.0, 2.0, 3.0, 5.0, 5.0, 22.0, 154.0]
        for i, (g, w) in enumerate(zip(got, want)):
            with self.subTest(song=i):
                self.assertAlmostEqual(g, w / sum(want))


@unittest.skipUnless(importlib.util.find_spec("torch") and importlib.util.find_spec("mir_eval"),
                     "torch and mir_eval are training-only packages")
class KeepLoss(unittest.TestCase):
    def test_pulls_towards_the_starting_output_and_rests_on_it(self):
        import torch

        from train import keep_loss

        start = torch.tensor([-4.0, 0.0, 3.0])
        for shift, sign in ((0.0, 0), (1.0, 1), (-1.0, -1)):
            with self.subTest(shift=shift):
                logits = (start + shift).clone().requires_grad_(True)
                keep_loss(logits, start).sum().backward()
                self.assertTrue(all((g > 1e-6) if sign > 0 else (g < -1e-6) if sign < 0 else abs(g) < 1e-6
                                    for g in logits.grad.tolist()), logits.grad)


@unittest.skipUnless(importlib.util.find_spec("torch") and importlib.util.find_spec("mir_eval"),
                     "torch and mir_eval are training-only packages")
class StartingModel(unittest.TestCase):
    def test_resumed_weights_of_either_width_land_where_they_belong(self):
        import torch
        from model import BeatNet, freeze_norms
        from train import starting_model
        torch.manual_seed(6)
        x = torch.rand(1, 200, 128) * 6

        def run(model):
            model.eval()
            freeze_norms(model)
            with torch.no_grad():
                return torch.cat(model(x))
        narrow_trained = BeatNet(8).state_dict()
        wide_trained = BeatNet(12).state_dict()
        reference = BeatNet(8)
        reference.load_state_dict(narrow_trained)
        cases = [
            # (what is resumed, width asked, width got, the function to expect)
            ("nothing, same width", None, None, 8, None),
            ("a sitting on the narrow network, then widened", narrow_trained, 12, 12, reference),
            ("a sitting that had widened it", wide_trained, 12, 12, "wide"),
        ]
        for label, resume, channels, width, expect in cases:
            with self.subTest(label):
                model, widened = starting_model(BeatNet(8), channels, resume)
                self.assertEqual(model.out.in_channels, width)
                self.assertEqual(widened is None, channels is None)
                if expect == "wide":
                    for k, v in wide_trained.items():
                        torch.testing.assert_close(model.state_dict()[k], v)
                    # The widened start is the narrow start, not the resumed weights.
                    self.assertFalse(torch.equal(widened["out.weight"], wide_trained["out.weight"]))
                elif expect is not None:
                    torch.testing.assert_close(run(model), run(reference), atol=1e-5, rtol=0)
                    for k, v in widened.items():
                        torch.testing.assert_close(model.state_dict()[k], v)


@unittest.skipUnless(importlib.util.find_spec("torch") and importlib.util.find_spec("mir_eval"),
                     "torch and mir_eval are training-only packages")
class SplitBatch(unittest.TestCase):
    def test_copies_on_threads_take_the_whole_batch_step(self):
        """The batch split across copies must give the gradient of the whole batch on one
        network: each slice's loss is its share of the batch's mean, not its own mean."""
        import copy

        import torch
        from torch import nn
        from model import BeatNet, freeze_norms
        from train import Replicas
        torch.manual_seed(3)
        size, frames = 5, 300
        x = torch.rand(size, frames, 128) * 6
        tb, td = (torch.rand(size, frames) > 0.9).float(), (torch.rand(size, frames) > 0.97).float()
        hb, hd = (torch.rand(size, frames) > 0.9).float(), (torch.rand(size, frames) > 0.97).float()
        dm = torch.tensor([[1.0], [0.0], [1.0], [1.0], [0.0]])  # two songs without known bar lines
        part = (x, tb, td, dm, hb, hd)
        net = BeatNet(8)
        net.train()
        freeze_norms(net)
        start = copy.deepcopy(net).eval()
        with torch.no_grad():
            net.out.bias.add_(0.3)  # moved off the start, so the pull towards it is felt

        def reference(halfway, keep):
            model = copy.deepcopy(net)
            f = nn.BCEWithLogitsLoss(reduction="none")
            b, d = model(x)
            loss = (f(b, tb) * (1 + 2 * tb) * (1 + (halfway - 1) * hb)).mean() \
                + (f(d, td) * (1 + 5 * td) * (1 + (halfway - 1) * hd) * dm).mean()
            if keep:
                loss = loss + keep * nn.functional.binary_cross_entropy_with_logits(
                    d, torch.sigmoid(start(x)[1].detach()))
            loss.backward()
            return loss.item(), [p.grad.clone() for p in model.parameters()]

        cases = [
            # (copies, halfway weight, downbeat pull)
            (1, 1.0, 0.0),
            (2, 4.0, 0.0),
            (3, 8.0, 1.5),
            (7, 1.0, 0.0),  # more copies than songs: some get none
        ]
        for count, halfway, keep in cases:
            with self.subTest(copies=count, halfway=halfway, keep=keep):
                want_loss, want = reference(halfway, keep)
                replicas = Replicas(copy.deepcopy(net), count, 1)
                loss = replicas.backward(part, halfway, start if keep else None, keep)
                self.assertAlmostEqual(loss, want_loss, places=5)
                for p, g in zip(replicas.copies[0].parameters(), want):
                    torch.testing.assert_close(p.grad, g, atol=1e-6, rtol=1e-4)
                with torch.no_grad():
                    for p in replicas.copies[0].parameters():
                        p.sub_(0.01 * p.grad)
                replicas.follow()
                for c in replicas.copies[1:]:
                    for a, b in zip(c.parameters(), replicas.copies[0].parameters()):
                        self.assertTrue(torch.equal(a, b))


@unittest.skipUnless(importlib.util.find_spec("torch") and importlib.util.find_spec("mir_eval"),
                     "torch and mir_eval are training-only packages")
class Chunked(unittest.TestCase):
    def test_each_frame_comes_from_the_chunk_the_engine_takes_it_from(self):
        import numpy as np
        import torch
        from train import BORDER, chunk_starts, run_chunked

        def model(x):
            # A frame's output names its row in the chunk, so a frame taken from the wrong
            # chunk or row shows.
            rows = torch.arange(x.shape[1], dtype=torch.float32)[None]
            return x[..., 0] + rows / 4096.0, x[..., 1] - rows / 4096.0

        for frames in (5, 12, 13, 1488, 1489, 1500, 3000, 4321):
            with self.subTest(frames=frames):
                spect = np.random.default_rng(frames).random((frames, 128)).astype(np.float32)
                want_b = np.full(frames, -1000.0, np.float32)
                want_d = np.full(frames, -1000.0, np.float32)
                for s in reversed(chunk_starts(frames)):
                    length = max(-s, 0) + min(s + 1500, frames) - max(s, 0) + min(max(s + 1500 - frames, 0), BORDER)
                    for i in range(BORDER, length - BORDER):
                        if 0 <= s + i < frames:
                            want_b[s + i] = spect[s + i, 0] + i / 4096.0
                            want_d[s + i] = spect[s + i, 1] - i / 4096.0
                got_b, got_d = run_chunked(model, spect)
                np.testing.assert_allclose(got_b, want_b, atol=1e-6)
                np.testing.assert_allclose(got_d, want_d, atol=1e-6)


if __name__ == "__main__":
    unittest.main()
