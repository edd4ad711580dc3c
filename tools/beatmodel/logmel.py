"""The engine's log-mel front end in numpy: 22050 Hz mono in, F x 128 float32 out."""
import numpy as np

RATE = 22050
HOP = 441
FFT = 1024
BANDS = 128


def hz_to_mel(hz):
    lin = 200.0 / 3.0
    step = np.log(6.4) / 27.0
    hz = np.asarray(hz, dtype=np.float64)
    return np.where(hz < 1000.0, hz / lin, 1000.0 / lin + np.log(np.maximum(hz, 1e-9) / 1000.0) / step)


def mel_to_hz(mel):
    lin = 200.0 / 3.0
    step = np.log(6.4) / 27.0
    mel = np.asarray(mel, dtype=np.float64)
    return np.where(mel < 1000.0 / lin, mel * lin, 1000.0 * np.exp(step * (mel - 1000.0 / lin)))


def mel_bank():
    """513 x 128 unnormalised triangles on the Slaney scale from 30 Hz to 11 kHz."""
    pts = mel_to_hz(np.linspace(hz_to_mel(30.0), hz_to_mel(11000.0), BANDS + 2))
    freqs = np.arange(FFT // 2 + 1) * (RATE / 2.0) / (FFT // 2)
    bank = np.zeros((FFT // 2 + 1, BANDS), dtype=np.float64)
    for m in range(BANDS):
        lo, mid, hi = pts[m], pts[m + 1], pts[m + 2]
        up = (freqs - lo) / (mid - lo)
        down = (hi - freqs) / (hi - mid)
        bank[:, m] = np.maximum(0.0, np.minimum(up, down))
    return bank.astype(np.float32)


def read_bank(path):
    return np.fromfile(path, dtype="<f4").reshape(FFT // 2 + 1, BANDS)


_window = (0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(FFT) / FFT)).astype(np.float32)


def log_mel(x, bank=None, block=4096):
    """Frame k is centred on sample 441 k with the signal reflected at both ends."""
    x = np.asarray(x, dtype=np.float32)
    n = len(x)
    if n == 0:
        return np.zeros((0, BANDS), dtype=np.float32)
    if bank is None:
        bank = mel_bank()
    frames = n // HOP + 1
    idx = np.arange(FFT) - FFT // 2
    out = np.empty((frames, BANDS), dtype=np.float32)
    for start in range(0, frames, block):
        ks = np.arange(start, min(frames, start + block))
        i = (ks[:, None] * HOP + idx[None, :]).astype(np.int64)
        if n == 1:
            i[:] = 0
        else:
            while True:
                low, high = i < 0, i >= n
                if not (low.any() or high.any()):
                    break
                i = np.where(low, -i, i)
                i = np.where(i >= n, 2 * n - 2 - i, i)
        seg = x[i] * _window[None, :]
        spec = np.fft.rfft(seg.astype(np.float64), axis=1)
        mag = (np.abs(spec) * 0.03125).astype(np.float32)
        mel = mag @ bank
        out[ks] = np.log1p(np.float32(1000.0) * mel).astype(np.float32)
    return out
