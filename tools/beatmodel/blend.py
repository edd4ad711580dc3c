#!/usr/bin/python3
"""Blends trained weights back with the model file training started from: each weight
becomes (1 - share) * start + share * trained. Training on the new material moves the
weights towards it and away from what the start heard well; a point on the line between
the two keeps much of both on songs seen by neither (only valid for weights trained on
from that start, so that the two still lie in one basin)."""
import argparse
import os
import sys

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model import from_onnx  # noqa: E402


def blend(start, trained, share):
    """A state dict between two of the same network: start at share 0, trained at 1."""
    if not 0.0 <= share <= 1.0:
        raise ValueError(f"share {share} is outside 0 .. 1")
    if start.keys() != trained.keys():
        raise ValueError("the two are not the same network")
    out = {}
    for name, a in start.items():
        b = trained[name]
        if a.shape != b.shape:
            raise ValueError(f"{name}: {tuple(a.shape)} against {tuple(b.shape)}")
        out[name] = torch.lerp(a.float(), b.float(), share).to(a.dtype) if a.is_floating_point() else b.clone()
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("start", help="what training started from: the model file (ONNX) of --init, "
                                  "the weights (.pt) of --resume, or the start.pt of a sitting that "
                                  "widened the network")
    ap.add_argument("trained", help="weights trained on from it (best.pt or last.pt)")
    ap.add_argument("out")
    ap.add_argument("--share", type=float, default=0.7, help="how much of the trained weights")
    args = ap.parse_args()
    start = from_onnx(args.start).state_dict() if args.start.endswith(".onnx") else \
        torch.load(args.start, map_location="cpu")
    try:
        out = blend(start, torch.load(args.trained, map_location="cpu"), args.share)
    except ValueError as e:
        sys.exit(f"{args.trained}: {e}")
    torch.save(out, args.out)


if __name__ == "__main__":
    main()
