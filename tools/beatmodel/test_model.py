"""Training on from an exported model file starts from exactly the exported function."""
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


if __name__ == "__main__":
    unittest.main()
