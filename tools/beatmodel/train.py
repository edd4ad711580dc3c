#!/usr/bin/python3
"""Trains the beat model on the material of material.py for a fixed number of steps or
within a fixed time budget.

Picks up songs as the generator writes them, so training may start while it still runs.
Keeps the checkpoint with the best validation score: beat and downbeat F-measures on songs
not trained on, less the share of validation speech readings on which the model would
still give the tracker enough beats to build a grid.
"""
import argparse
import copy
import glob
import json
import math
import os
import random
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import mir_eval
import numpy as np
import torch
from torch import nn

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model import BeatNet, freeze_norms, from_onnx, hold_old_channels, parameter_count, pick_peaks, widen  # noqa: E402

CROP = 1500  # the engine's chunk
BORDER = 6
TRAIN_CROP = 1500  # the engine's chunk: the deepest layers see as far as in use


def targets(times, frames):
    """Widened targets: 1 on the beat's frame, 0.5 on its neighbours."""
    t = np.zeros(frames, dtype=np.float32)
    for s in times:
        k = int(round(s * 50.0))
        for d, v in ((-1, 0.5), (1, 0.5), (0, 1.0)):
            if 0 <= k + d < frames:
                t[k + d] = max(t[k + d], v)
    return t


def between(times, frames):
    """1 on the frames halfway between two successive labelled times (and on their
    neighbours), where the next level down of the pulse sounds: the eighth between two
    beats, beat 3 between two downbeats. A gap over 1.5 times the usual one is a pause,
    not a pulse, and marks nothing."""
    t = np.zeros(frames, dtype=np.float32)
    times = np.asarray(times, dtype=float)
    if len(times) < 3:
        return t
    gaps = np.diff(times)
    usual = np.median(gaps)
    for a, g in zip(times[:-1], gaps):
        if g > 1.5 * usual:
            continue
        k = int(round((a + g / 2) * 50.0))
        for d in (-1, 0, 1):
            if 0 <= k + d < frames:
                t[k + d] = 1.0
    return t


class Song:
    def __init__(self, path):
        d = np.load(path)
        self.path = path
        self.spect = d["spect"]
        self.beats = d["beats"]
        self.downbeats = d["downbeats"]
        self.meta = json.loads(str(d["meta"]))
        f = len(self.spect)
        self.tb, self.td = targets(self.beats, f), targets(self.downbeats, f)
        # A label's own frames win over a neighbour's halfway mark.
        self.hb = between(self.beats, f) * (self.tb == 0)
        self.hd = between(self.downbeats, f) * (self.td == 0)
        # Songs whose bar lines are not known teach beats only.
        self.dmask = 1.0 if self.meta.get("downbeats_known", True) else 0.0
        self.speech = bool(self.meta.get("speech"))


def chunk_starts(frames):
    """The engine's chunk starts: chunks of 1500 rows with 6-row borders."""
    starts, s = [], -BORDER
    while True:
        starts.append(s)
        s += CROP - 2 * BORDER
        if s >= frames - BORDER:
            break
    if frames > CROP - 2 * BORDER:
        starts[-1] = frames - (CROP - BORDER)
    return starts


def run_chunked(model, spect):
    """Logits of a whole song the way the engine computes them."""
    spect = np.asarray(spect, dtype=np.float32)
    f = len(spect)
    beat = np.full(f, -1000.0, dtype=np.float32)
    down = np.full(f, -1000.0, dtype=np.float32)
    with torch.no_grad():
        for s in reversed(chunk_starts(f)):
            lead = max(-s, 0)
            rows = spect[max(s, 0):min(s + CROP, f)]
            tail = min(max(s + CROP - f, 0), BORDER)
            x = np.concatenate([np.zeros((lead, 128), np.float32), rows, np.zeros((tail, 128), np.float32)])
            b, d = model(torch.from_numpy(x)[None])
            b, d = b[0].numpy(), d[0].numpy()
            # Rows BORDER .. t - BORDER of the chunk, as far as they fall inside the song.
            lo, hi = max(BORDER, -s), min(len(x) - BORDER, f - s)
            if lo < hi:
                beat[s + lo:s + hi], down[s + lo:s + hi] = b[lo:hi], d[lo:hi]
    return beat, down


# The full-track tracker builds no grid from fewer peaks than this.
FEWEST_PEAKS = 8


def evaluate(model, songs, frozen=False):
    """(beat F, downbeat F, share of speech readings with a grid's worth of beat peaks)."""
    model.eval()
    fb, fd, heard = [], [], []
    for song in songs:
        beat, down = run_chunked(model, song.spect)
        if song.speech:
            heard.append(len(pick_peaks(beat)) >= FEWEST_PEAKS)
            continue
        fb.append(mir_eval.beat.f_measure(mir_eval.beat.trim_beats(song.beats),
                                          mir_eval.beat.trim_beats(pick_peaks(beat)), 0.07))
        if song.dmask:
            fd.append(mir_eval.beat.f_measure(mir_eval.beat.trim_beats(song.downbeats),
                                              mir_eval.beat.trim_beats(pick_peaks(down)), 0.07))
    model.train()
    if frozen:
        freeze_norms(model)
    return float(np.mean(fb)), float(np.mean(fd)), float(np.mean(heard)) if heard else 0.0


def augment(x, rng):
    """Gain is exact in the mel domain (the bands are linear in magnitude); noise and band
    masks are rough stand-ins for other recordings."""
    v = np.expm1(x.astype(np.float32)) / 1000.0
    v *= np.float32(10.0 ** rng.uniform(-1.5, 0.6))
    if rng.random() < 0.4:
        tilt = np.linspace(rng.uniform(-1, 1), rng.uniform(-1, 1), 128).astype(np.float32)
        level = np.float32(10.0 ** rng.uniform(-4.5, -2.0))
        v += level * np.exp(tilt)[None, :] * np.abs(rng.standard_normal(v.shape).astype(np.float32))
    x = np.log1p(np.float32(1000.0) * v).astype(np.float32)
    for _ in range(rng.integers(0, 3)):
        w = rng.integers(4, 20)
        m = rng.integers(0, 128 - w)
        x[:, m:m + w] = 0.0
    return x


def song_weights(songs, composed=1.0, speech=1.0, rock=1.0, drumless=1.0, slow=1.0):
    """Songs in 3 drawn twice as often: waltz downbeats are the hardest thing to learn and
    the library has far fewer of them. Composed renderings, speech readings and rock songs
    are fewer than the grooves; their weights set how much of each batch they fill. A composed
    rendering without drums counts `drumless` times a composed one with them, a slowed one
    `slow` times one as written."""
    def weight(s):
        w = (composed * (1.0 if s.meta.get("drums", True) else drumless) * (slow if "slowed" in s.meta else 1.0)
             if s.meta.get("composed") else speech if s.speech else rock if s.meta.get("rock") else 1.0)
        return w * (2.0 if s.meta["per_bar"] == 3 else 1.0)
    w = np.array([weight(s) for s in songs])
    return w / w.sum()


def batch(songs, size, rng, weights):
    xs, bs, ds, ms, hbs, hds = [], [], [], [], [], []
    for _ in range(size):
        song = songs[rng.choice(len(songs), p=weights)]
        f = len(song.spect)
        start = int(rng.integers(-BORDER, max(f - TRAIN_CROP + BORDER, -BORDER + 1)))
        x = np.zeros((TRAIN_CROP, 128), np.float32)
        tb = np.zeros(TRAIN_CROP, np.float32)
        td = np.zeros(TRAIN_CROP, np.float32)
        hb = np.zeros(TRAIN_CROP, np.float32)
        hd = np.zeros(TRAIN_CROP, np.float32)
        lo, hi = max(start, 0), min(start + TRAIN_CROP, f)
        x[lo - start:hi - start] = song.spect[lo:hi]
        tb[lo - start:hi - start] = song.tb[lo:hi]
        td[lo - start:hi - start] = song.td[lo:hi]
        hb[lo - start:hi - start] = song.hb[lo:hi]
        hd[lo - start:hi - start] = song.hd[lo:hi]
        xs.append(augment(x, rng))
        bs.append(tb)
        ds.append(td)
        ms.append(song.dmask)
        hbs.append(hb)
        hds.append(hd)
    return (torch.from_numpy(np.stack(xs)), torch.from_numpy(np.stack(bs)), torch.from_numpy(np.stack(ds)),
            torch.tensor(ms, dtype=torch.float32)[:, None], torch.from_numpy(np.stack(hbs)),
            torch.from_numpy(np.stack(hds)))


def keep_loss(logits, start_logits):
    """Per-frame pull of an output towards what the starting model says there (its
    probabilities as soft targets): learning new material without moving what it need not."""
    return nn.functional.binary_cross_entropy_with_logits(logits, torch.sigmoid(start_logits), reduction="none")


LOSS = nn.BCEWithLogitsLoss(reduction="none")
POS_BEAT, POS_DOWN = 3.0, 6.0


def batch_loss(model, part, halfway, total, start=None, keep_downbeat=0.0):
    """A batch's loss as a sum over its frames divided by `total`: the loss of a whole
    batch when `part` is all of it, its share of that when it is a slice."""
    x, tb, td, dm, hb, hd = part
    b, d = model(x)
    lb = LOSS(b, tb) * (1 + (POS_BEAT - 1) * tb) * (1 + (halfway - 1) * hb)
    ld = LOSS(d, td) * (1 + (POS_DOWN - 1) * td) * (1 + (halfway - 1) * hd) * dm
    loss = (lb.sum() + ld.sum()) / total
    if start is not None:
        with torch.no_grad():
            _, d0 = start(x)
        loss = loss + keep_downbeat * keep_loss(d, d0).sum() / total
    return loss


class Replicas:
    """One step's batch split across copies of the network, each on its own thread, their
    gradients summed into the first. With the norms frozen no song sees another, so the step
    is the whole batch's step; one network does not keep 8 threads busy on these small
    convolutions."""

    def __init__(self, model, count, threads):
        self.copies = [model] + [copy.deepcopy(model) for _ in range(count - 1)]
        self.pool = ThreadPoolExecutor(count, initializer=torch.set_num_threads, initargs=(threads,)) \
            if count > 1 else None

    def backward(self, part, halfway, start=None, keep_downbeat=0.0):
        """Leaves the whole batch's gradient in the first copy; returns the batch's loss."""
        size, frames = part[1].shape

        def run(i):
            lo, hi = i * size // len(self.copies), (i + 1) * size // len(self.copies)
            if lo == hi:
                return 0.0
            copy_ = self.copies[i]
            for p in copy_.parameters():
                p.grad = None
            loss = batch_loss(copy_, [t[lo:hi] for t in part], halfway, size * frames, start, keep_downbeat)
            loss.backward()
            return loss.item()

        if self.pool is None:
            return run(0)
        losses = list(self.pool.map(run, range(len(self.copies))))
        with torch.no_grad():
            for ps in zip(*(c.parameters() for c in self.copies)):
                grads = [p.grad for p in ps if p.grad is not None]
                ps[0].grad = sum(grads) if grads else None
        return sum(losses)

    def follow(self):
        """The copies take the first one's weights after its optimiser step."""
        with torch.no_grad():
            for c in self.copies[1:]:
                for a, b in zip(c.parameters(), self.copies[0].parameters()):
                    a.copy_(b)


def starting_model(model, channels=None, resume=None):
    """(model, widened start or None). Weights to resume from are either as wide as the
    model (a sitting on the same network: loaded before widening) or as wide as `channels`
    (a sitting that already widened it the same way: loaded after)."""
    if resume is not None and resume["inp.0.weight"].shape[0] == model.out.in_channels:
        model.load_state_dict(resume)
        resume = None
    widened = None
    if channels and channels != model.out.in_channels:
        model = widen(model, channels)
        widened = {k: v.clone() for k, v in model.state_dict().items()}
    if resume is not None:
        model.load_state_dict(resume)
    return model, widened


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("out")
    ap.add_argument("--minutes", type=float, default=38.0)
    ap.add_argument("--steps", type=int, help="a budget of steps instead of minutes: the same sitting on any machine")
    ap.add_argument("--threads", type=int, default=6)
    ap.add_argument("--replicas", type=int, default=1,
                    help="copies of the network the batch is split across, each with threads/replicas threads")
    ap.add_argument("--batch", type=int, default=8)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--eval-every", type=float, default=240.0, help="seconds")
    ap.add_argument("--seed", type=int, default=11)
    ap.add_argument("--composed-weight", type=float, default=1.0, help="draw weight of a composed rendering")
    ap.add_argument("--speech-weight", type=float, default=1.0, help="draw weight of a speech reading")
    ap.add_argument("--rock-weight", type=float, default=1.0, help="draw weight of a rock song")
    ap.add_argument("--drumless-weight", type=float, default=1.0,
                    help="a composed rendering without drums is drawn this many times as often as one with them")
    ap.add_argument("--slow-weight", type=float, default=1.0,
                    help="a composed rendering slowed to 55-90 BPM is drawn this many times as often as one as written")
    ap.add_argument("--halfway-weight", type=float, default=1.0,
                    help="loss weight of the frames halfway between two beats or two downbeats, where "
                         "a model that hears the pulse twice too fast puts its peaks")
    ap.add_argument("--channels", type=int, help="the network's width (default 80); with --init, a width "
                                                 "above the file's widens it (see start.pt in OUT)")
    ap.add_argument("--init", help="a model file (ONNX) to train on from")
    ap.add_argument("--hold-old", action="store_true", help="when widening, train only the weights it adds")
    ap.add_argument("--keep-downbeat", type=float, default=0.0,
                    help="with --init, weight of a pull of the downbeat output towards the starting model's own")
    ap.add_argument("--resume", help="weights (best.pt or last.pt of an earlier run with the same --init) to go on from")
    args = ap.parse_args()

    if args.replicas > 1 and args.hold_old:
        sys.exit("--hold-old holds the gradients of one network: use --replicas 1")
    if args.replicas > 1 and not args.init:
        sys.exit("--replicas needs --init: a fresh network's norms learn from the whole batch")
    torch.set_num_threads(args.threads)
    torch.backends.mkldnn.enabled = True
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)
    random.seed(args.seed)
    os.makedirs(args.out, exist_ok=True)

    frozen = bool(args.init)
    model = from_onnx(args.init) if args.init else BeatNet(args.channels or 80)
    old_width = model.out.in_channels
    start = None
    if args.keep_downbeat > 0:
        if not frozen:
            sys.exit("--keep-downbeat needs --init")
        # The model file itself, so a resumed sitting is still pulled towards where it began.
        start = copy.deepcopy(model).eval()
        for p in start.parameters():
            p.requires_grad_(False)
    model, widened = starting_model(model, args.channels, torch.load(args.resume) if args.resume else None)
    if widened is not None:
        # What blend.py must take as the start: the new channels' first draw is part of it.
        torch.save(widened, os.path.join(args.out, "start.pt"))
        if args.hold_old:
            hold_old_channels(model, old_width)
    model.train()
    if frozen:
        freeze_norms(model)
    print(f"{parameter_count(model)} parameters", flush=True)
    opt = torch.optim.AdamW(model.parameters(), lr=args.lr, weight_decay=1e-4)

    loaded = {}
    train, val = [], []

    def refresh():
        for p in sorted(glob.glob(os.path.join(args.data, "train", "*.npz"))):
            if p not in loaded:
                try:
                    song = Song(p)
                except Exception:
                    continue  # still being written
                loaded[p] = song
                (val if int(os.path.basename(p)[:-4]) % 20 == 0 else train).append(song)

    def draw_weights():
        return song_weights(train, args.composed_weight, args.speech_weight, args.rock_weight, args.drumless_weight,
                            args.slow_weight)

    refresh()
    weights = draw_weights()
    budget = args.minutes * 60.0
    replicas = Replicas(model, args.replicas, max(1, args.threads // args.replicas))
    # The next batch is drawn while this one trains; only this thread touches rng, so the
    # draws stay the same sequence.
    drawer = ThreadPoolExecutor(1)
    upcoming = drawer.submit(batch, list(train), args.batch, rng, weights)
    t0 = time.time()
    last_eval, last_refresh, step, best = t0, t0, 0, -1.0
    log = []

    def done():
        return step >= args.steps if args.steps else time.time() - t0 >= budget

    while not done():
        elapsed = time.time() - t0
        if time.time() - last_refresh > 60:
            refresh()
            weights = draw_weights()
            last_refresh = time.time()
        frac = step / args.steps if args.steps else elapsed / budget
        lr = args.lr * min(1.0, (step + 1) / 200) * 0.5 * (1 + math.cos(math.pi * frac))
        for g in opt.param_groups:
            g["lr"] = lr
        part = upcoming.result()
        upcoming = drawer.submit(batch, list(train), args.batch, rng, weights)
        opt.zero_grad()
        loss = replicas.backward(part, args.halfway_weight, start, args.keep_downbeat)
        opt.step()
        replicas.follow()
        step += 1
        if step % 50 == 0:
            print(f"step {step} {elapsed / 60:.1f} min loss {loss:.4f} lr {lr:.2e} songs {len(train)}", flush=True)
        # The last step's evaluation is the final one after the loop.
        if time.time() - last_eval > args.eval_every and not done():
            fb, fd, heard = evaluate(model, val, frozen)
            last_eval = time.time()
            score = fb + fd - 0.5 * heard
            log.append({"step": step, "minutes": (time.time() - t0) / 60, "beat_f": fb, "downbeat_f": fd,
                        "speech_heard": heard})
            print(f"validation step {step}: beat F {fb:.4f} downbeat F {fd:.4f} speech with a pulse {heard:.2f} "
                  f"({len(val)} songs)", flush=True)
            if score > best:
                best = score
                torch.save(model.state_dict(), os.path.join(args.out, "best.pt"))
            torch.save(model.state_dict(), os.path.join(args.out, "last.pt"))
    fb, fd, heard = evaluate(model, val, frozen)
    log.append({"step": step, "minutes": (time.time() - t0) / 60, "beat_f": fb, "downbeat_f": fd,
                "speech_heard": heard})
    print(f"final validation: beat F {fb:.4f} downbeat F {fd:.4f} speech with a pulse {heard:.2f}", flush=True)
    if fb + fd - 0.5 * heard > best:
        torch.save(model.state_dict(), os.path.join(args.out, "best.pt"))
    torch.save(model.state_dict(), os.path.join(args.out, "last.pt"))
    with open(os.path.join(args.out, "training.json"), "w") as fh:
        json.dump({"steps": step, "minutes": (time.time() - t0) / 60, "channels": model.out.in_channels, "init": args.init, "train_songs": len(train),
                   "val_songs": len(val), "log": log}, fh, indent=1)


if __name__ == "__main__":
    main()
