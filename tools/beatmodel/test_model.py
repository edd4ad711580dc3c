"""Training on from an exported model file, or from a wider copy of it, starts from exactly
the exported function."""
import importlib.util
import os
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


@unittest.skipUnless(importlib.util.find_spec("torch"), "torch is a training-only package")
class FromModelFile(unittest.TestCase):
    def test_weights_come_back_with_the_norms_folded_in(self):
        import torch
        from export import export
        from model import BeatNet, freeze_norms, from_onnx
        torch.manual_seed(3)
        model = BeatNet(16)
        with torch.no_grad():  # norms far from identity, so a wrong fold shows
            for m in model.modules():
                if isinstance(m, torch.nn.BatchNorm1d):
                    m.running_mean.uniform_(-1, 1)
                    m.running_var.uniform_(0.5, 2)
                    m.weight.uniform_(0.5, 1.5)
                    m.bias.uniform_(-0.5, 0.5)
        model.eval()
        x = torch.rand(1, 400, 128) * 6
        with tempfile.TemporaryDirectory() as tmp:
            torch.save(model.state_dict(), os.path.join(tmp, "m.pt"))
            export(os.path.join(tmp, "m.pt"), os.path.join(tmp, "m.onnx"))
            back = from_onnx(os.path.join(tmp, "m.onnx"))
        back.train()
        freeze_norms(back)
        with torch.no_grad():
            for a, b in zip(model(x), back(x)):
                np.testing.assert_allclose(a.numpy(), b.numpy(), atol=1e-4)


@unittest.skipUnless(importlib.util.find_spec("torch"), "torch is a training-only package")
class Widen(unittest.TestCase):
    def test_the_wider_network_computes_the_same_and_can_learn(self):
        import torch
        from model import BeatNet, freeze_norms, widen
        torch.manual_seed(4)
        narrow = BeatNet(8)
        with torch.no_grad():  # trained-looking norms, so one not carried over shows
            for m in narrow.modules():
                if isinstance(m, torch.nn.BatchNorm1d):
                    m.running_mean.uniform_(-1, 1)
                    m.running_var.uniform_(0.5, 2)
        narrow.eval()
        x = torch.rand(1, 300, 128) * 6
        for width in (8, 12, 24):
            with self.subTest(width=width):
                wide = widen(narrow, width)
                wide.train()
                freeze_norms(wide)
                with torch.no_grad():
                    for a, b in zip(narrow(x), wide(x)):
                        np.testing.assert_allclose(a.numpy(), b.numpy(), atol=1e-5)
                if width > 8:
                    beat, down = wide(x)
                    (beat.sum() + down.sum()).backward()
                    # The outputs' weights from the new channels start at zero but must move.
                    self.assertGreater(float(wide.out.weight.grad[:, 8:].abs().sum()), 0.0)

    def test_holding_the_old_channels_moves_only_what_widening_added(self):
        import torch
        from model import BeatNet, convolutions, freeze_norms, hold_old_channels, widen
        torch.manual_seed(8)
        narrow = BeatNet(8)
        narrow.eval()
        x = torch.rand(2, 200, 128) * 6
        with torch.no_grad():
            before = torch.cat(narrow(x))
        wide = widen(narrow, 12)
        hold_old_channels(wide, 8)
        wide.train()
        freeze_norms(wide)
        old = [(c.weight.detach().clone(), c.bias.detach().clone()) for c, _ in convolutions(wide)]
        opt = torch.optim.SGD(wide.parameters(), lr=0.1)
        for _ in range(3):  # the new channels reach the outputs only once the zeros have moved
            opt.zero_grad()
            beat, down = wide(x)
            (beat.square().mean() + down.square().mean()).backward()
            opt.step()
        for i, ((w0, b0), (conv, _)) in enumerate(zip(old, convolutions(wide))):
            with self.subTest(convolution=i):
                rows = min(8, w0.shape[0])
                cols = w0.shape[1] if i == 0 else 8
                torch.testing.assert_close(conv.weight[:rows, :cols], w0[:rows, :cols], atol=0, rtol=0)
                torch.testing.assert_close(conv.bias[:rows], b0[:rows], atol=0, rtol=0)
                self.assertFalse(torch.equal(conv.weight, w0))
        # The narrow network inside is untouched: only the new channels changed the outputs.
        wide.eval()
        with torch.no_grad():
            self.assertFalse(torch.allclose(torch.cat(wide(x)), before, atol=1e-6))

    def test_refuses_to_narrow(self):
        from model import BeatNet, widen
        with self.assertRaises(ValueError):
            widen(BeatNet(16), 8)


if __name__ == "__main__":
    unittest.main()
