#!/usr/bin/python3
"""Builds the small stand-in beat models with python3-onnx.

They honour the real model's tensor contract: input "spect" float32 [1, T, 128],
outputs "beat" and "downbeat" float32 [1, T] logits.

- onset.onnx: logits from the positive spectral flux of the log-mel input, normalised by
  its mean over the chunk; the downbeat uses the low bands only. Between attacks it sits
  near -5, on strong attacks it is clearly positive. It lets the pipeline run on audio.
- identity.onnx: beat = band 0, downbeat = band 1, so chunk mapping is exactly testable.
- wrong_names.onnx: a valid model with the wrong tensor names, for the load check.
- short_output.onnx: right names, but one value per chunk instead of one per frame.
- fails_at_run.onnx: right names; reshaping to a fixed size fails on any real input.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13


def const(name, value, dtype=np.float32):
    return numpy_helper.from_array(np.array(value, dtype=dtype), name)


def save(graph, path):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                              producer_name="tactora-standins")
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, path)


def io(in_name="spect", outs=("beat", "downbeat")):
    inp = helper.make_tensor_value_info(in_name, TensorProto.FLOAT, [1, "T", 128])
    outputs = [helper.make_tensor_value_info(o, TensorProto.FLOAT, [1, "T"]) for o in outs]
    return inp, outputs


def identity(path, in_name="spect", outs=("beat", "downbeat")):
    inp, outputs = io(in_name, outs)
    nodes = [
        helper.make_node("Gather", [in_name, "i0"], [outs[0]], axis=2),
        helper.make_node("Gather", [in_name, "i1"], [outs[1]], axis=2),
    ]
    inits = [const("i0", 0, np.int64), const("i1", 1, np.int64)]
    save(helper.make_graph(nodes, "identity", [inp], outputs, inits), path)


def onset(path):
    inp, outputs = io()
    nodes, inits = [], []
    # previous frame: pad one zero row in front of the time axis, drop the last row
    inits += [const("pads", [0, 1, 0, 0, 0, 0], np.int64),
              const("s0", [0], np.int64), const("s1", [-1], np.int64), const("ax1", [1], np.int64)]
    nodes += [helper.make_node("Pad", ["spect", "pads"], ["padded"]),
              helper.make_node("Slice", ["padded", "s0", "s1", "ax1"], ["prev"]),
              helper.make_node("Sub", ["spect", "prev"], ["diff"]),
              helper.make_node("Relu", ["diff"], ["flux"])]
    # the first frame has no predecessor; its "flux" is the level itself, which is harmless
    inits += [const("lo0", [0], np.int64), const("lo1", [24], np.int64), const("ax2", [2], np.int64)]
    nodes += [helper.make_node("ReduceSum", ["flux", "ax2"], ["fb"], keepdims=0),
              helper.make_node("Slice", ["flux", "lo0", "lo1", "ax2"], ["fluxlow"]),
              helper.make_node("ReduceSum", ["fluxlow", "ax2"], ["fd"], keepdims=0)]
    inits += [const("eps", 1e-3), const("gain", 0.5), const("bias", -5.0)]
    for src, out in (("fb", "beat"), ("fd", "downbeat")):
        nodes += [helper.make_node("ReduceMean", [src], [src + "_mean"], axes=[1], keepdims=1),
                  helper.make_node("Add", [src + "_mean", "eps"], [src + "_den"]),
                  helper.make_node("Div", [src, src + "_den"], [src + "_rel"]),
                  helper.make_node("Mul", [src + "_rel", "gain"], [src + "_scaled"]),
                  helper.make_node("Add", [src + "_scaled", "bias"], [out])]
    save(helper.make_graph(nodes, "onset", [inp], outputs, inits), path)


def short_output(path):
    inp, outputs = io()
    nodes = [helper.make_node("ReduceMean", ["spect"], ["m"], axes=[2], keepdims=0),
             helper.make_node("ReduceMean", ["m"], ["beat"], axes=[1], keepdims=1),
             helper.make_node("Identity", ["beat"], ["downbeat"])]
    save(helper.make_graph(nodes, "short_output", [inp], outputs, []), path)


def fails_at_run(path):
    inp, outputs = io()
    inits = [const("shape", [1, 7], np.int64)]
    nodes = [helper.make_node("Reshape", ["spect", "shape"], ["beat"]),
             helper.make_node("Identity", ["beat"], ["downbeat"])]
    save(helper.make_graph(nodes, "fails_at_run", [inp], outputs, inits), path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    onset(os.path.join(out, "onset.onnx"))
    identity(os.path.join(out, "identity.onnx"))
    identity(os.path.join(out, "wrong_names.onnx"), in_name="input", outs=("b", "d"))
    short_output(os.path.join(out, "short_output.onnx"))
    fails_at_run(os.path.join(out, "fails_at_run.onnx"))


if __name__ == "__main__":
    main()
