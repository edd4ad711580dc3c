"""The beat model: a dilated temporal convolution network over the log-mel frames.

Input "spect" [1, T, 128] (the engine's front end), outputs "beat" and "downbeat" [1, T]
logits. Every layer is a 'same' convolution, so any T works and the output is per frame.
"""
import numpy as np
import torch
from torch import nn

DILATIONS = (1, 2, 4, 8, 16, 32, 64, 128, 256)


class Block(nn.Module):
    def __init__(self, channels, dilation):
        super().__init__()
        self.conv = nn.Conv1d(channels, channels, 3, dilation=dilation, padding=dilation)
        self.norm = nn.BatchNorm1d(channels)
        self.mix = nn.Conv1d(channels, channels, 1)

    def forward(self, x):
        return x + self.mix(nn.functional.elu(self.norm(self.conv(x))))


class BeatNet(nn.Module):
    def __init__(self, channels=80):
        super().__init__()
        # Fixed input scaling: log-mel values lie roughly in 0 .. 8.
        self.register_buffer("shift", torch.tensor(1.5))
        self.register_buffer("scale", torch.tensor(1.0 / 1.5))
        self.inp = nn.Sequential(nn.Conv1d(128, channels, 3, padding=1), nn.BatchNorm1d(channels), nn.ELU())
        self.blocks = nn.Sequential(*[Block(channels, d) for d in DILATIONS])
        self.out = nn.Conv1d(channels, 2, 1)

    def forward(self, spect):
        x = ((spect - self.shift) * self.scale).transpose(1, 2)
        x = self.out(self.blocks(self.inp(x)))
        return x[:, 0, :], x[:, 1, :]


def load(checkpoint):
    """A trained model from a checkpoint, ready for inference."""
    state = torch.load(checkpoint, map_location="cpu")
    model = BeatNet(state["inp.0.weight"].shape[0])
    model.load_state_dict(state)
    model.eval()
    return model


def convolutions(model):
    """The model's convolutions in the order they run, each with the batch norm after it
    (or None)."""
    out = [(model.inp[0], model.inp[1])]
    for block in model.blocks:
        out += [(block.conv, block.norm), (block.mix, None)]
    return out + [(model.out, None)]


def from_onnx(path):
    """A model holding the weights of an exported model file. The export folds each batch
    norm into the convolution before it, so the norms come back as identities: keep them
    frozen (freeze_norms) while training on from here."""
    import onnx
    from onnx import numpy_helper
    graph = onnx.load(path).graph
    weights = {t.name: numpy_helper.to_array(t) for t in graph.initializer}
    convs = [n for n in graph.node if n.op_type == "Conv"]
    model = BeatNet(weights[convs[0].input[1]].shape[0])
    pairs = convolutions(model)
    if len(convs) != len(pairs):
        raise ValueError(f"{path}: {len(convs)} convolutions, the model has {len(pairs)}")
    with torch.no_grad():
        for node, (conv, norm) in zip(convs, pairs):
            conv.weight.copy_(torch.from_numpy(weights[node.input[1]].copy()))
            conv.bias.copy_(torch.from_numpy(weights[node.input[2]].copy()))
            if norm is not None:
                norm.weight.fill_(1.0)
                norm.bias.fill_(0.0)
                norm.running_mean.fill_(0.0)
                norm.running_var.fill_(1.0 - norm.eps)
    return model


def widen(model, channels):
    """The same function in a wider network: the old channels keep their weights, the new
    ones start from a fresh draw, and nothing flows from a new channel into an old one or
    into the outputs until training moves those weights off zero. Capacity can grow without
    giving back what the narrow network learned."""
    old = model.out.in_channels
    if channels < old:
        raise ValueError(f"cannot narrow {old} channels to {channels}")
    wide = BeatNet(channels)
    with torch.no_grad():
        for (a, na), (b, nb) in zip(convolutions(model), convolutions(wide)):
            rows, cols = a.weight.shape[:2]
            b.weight[:rows, :cols] = a.weight
            b.weight[:rows, cols:] = 0.0
            b.bias[:rows] = a.bias
            if na is not None:
                for name in ("weight", "bias", "running_mean", "running_var"):
                    getattr(nb, name)[:rows] = getattr(na, name)
                # The new channels' norms are identities in eval mode, as from_onnx leaves them.
                nb.weight[rows:], nb.bias[rows:] = 1.0, 0.0
                nb.running_mean[rows:], nb.running_var[rows:] = 0.0, 1.0 - nb.eps
        wide.shift.copy_(model.shift)
        wide.scale.copy_(model.scale)
    return wide


def hold_old_channels(model, old):
    """Training on moves only the weights a widening added: the first `old` channels keep
    what they learned, and the new ones learn around them. Only their gradients are held:
    AdamW's decoupled weight decay still shrinks them, by a few parts in ten thousand over a
    sitting."""
    for conv, _ in convolutions(model):
        rows, cols = min(old, conv.weight.shape[0]), min(old, conv.weight.shape[1])
        if conv is model.inp[0]:
            cols = conv.weight.shape[1]  # the input's bands are not channels
        keep = torch.ones_like(conv.weight)
        keep[:rows, :cols] = 0.0
        conv.weight.register_hook(lambda g, keep=keep: g * keep)
        bias_keep = torch.ones_like(conv.bias)
        bias_keep[:rows] = 0.0
        conv.bias.register_hook(lambda g, keep=bias_keep: g * keep)


def freeze_norms(model):
    """Batch norms keep their running statistics (train() would switch them to the batch's)."""
    for m in model.modules():
        if isinstance(m, nn.BatchNorm1d):
            m.eval()


def parameter_count(model):
    return sum(int(np.prod(p.shape)) for p in model.parameters())


def pick_peaks(logits):
    """The engine's plain peak picking: local maxima above 0 over +-3 frames, at least two
    frames apart, refined by a parabola; times in seconds."""
    y = np.asarray(logits, dtype=np.float32)
    n = len(y)
    peaks, latest = [], -10
    for i in np.flatnonzero(y > 0):
        lo, hi = max(i - 3, 0), min(i + 3, n - 1)
        if np.any(y[lo:hi + 1] > y[i]):
            continue
        previous, latest = latest, i
        if i - previous <= 1:
            continue
        pos = float(i)
        if 0 < i < n - 1:
            ym, y0, yp = float(y[i - 1]), float(y[i]), float(y[i + 1])
            e = ym - 2.0 * y0 + yp
            if e < 0.0:
                pos += min(0.5, max(-0.5, 0.5 * (ym - yp) / e))
        peaks.append(pos / 50.0)
    return np.array(peaks)
