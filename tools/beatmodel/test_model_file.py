"""The committed default model honours the engine's tensor contract."""
import os
import unittest

import onnx

SOURCE = os.environ.get("TACTORA_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MODEL = os.path.join(SOURCE, "resources", "models", "tactora_beats.onnx")


def dims(value):
    return [d.dim_param if d.dim_param else d.dim_value for d in value.type.tensor_type.shape.dim]


class CommittedModel(unittest.TestCase):
    def setUp(self):
        self.model = onnx.load(MODEL)
        onnx.checker.check_model(self.model)

    def test_small_enough(self):
        self.assertLessEqual(os.path.getsize(MODEL), 5 * 1024 * 1024)
        weights = sum(int(__import__("numpy").prod(t.dims)) for t in self.model.graph.initializer)
        self.assertLessEqual(weights, 1_000_000)

    def test_opset_the_runtime_serves(self):
        default = [o.version for o in self.model.opset_import if o.domain in ("", "ai.onnx")]
        self.assertEqual(len(default), 1)
        self.assertLessEqual(default[0], 17)

    def test_names_types_and_shapes(self):
        g = self.model.graph
        self.assertEqual([i.name for i in g.input], ["spect"])
        self.assertEqual([o.name for o in g.output], ["beat", "downbeat"])
        for v in list(g.input) + list(g.output):
            self.assertEqual(v.type.tensor_type.elem_type, onnx.TensorProto.FLOAT, v.name)
        spect = dims(g.input[0])
        self.assertEqual(spect[0], 1)
        self.assertIsInstance(spect[1], str, "the frame axis must be variable")
        self.assertEqual(spect[2], 128)
        for o in g.output:
            self.assertEqual(len(dims(o)), 2, o.name)
            self.assertEqual(dims(o)[0], 1, o.name)
            self.assertEqual(dims(o)[1], spect[1], o.name)


if __name__ == "__main__":
    unittest.main()
