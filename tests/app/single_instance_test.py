#!/usr/bin/env python3
"""The real application started twice on one display with a private runtime folder: the
second launch hands its file to the first and exits 0, the first opens that file in its one
window (its player then holds the file open) and quits with 0 on SIGTERM.

Usage (under xvfb-run): single_instance_test.py PATH/TO/Tactora"""
import math
import os
import random
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import wave


def write_groove(path, seconds=20.0, rate=22050, bpm=120.0):
    """A kick on every beat, a snare on 2 and 4, hats between: enough for a grid."""
    rng = random.Random(5)
    n = int(seconds * rate)
    out = [0.0] * n
    beat = 60.0 / bpm
    k = 0
    while k * beat < seconds:
        start = int(k * beat * rate)
        for i in range(int(0.18 * rate)):
            if start + i >= n:
                break
            t = i / rate
            out[start + i] += 0.8 * math.exp(-t * 18.0) * math.sin(2 * math.pi * (50.0 + 60.0 * math.exp(-t * 30.0)) * t)
            if k % 2 == 1:
                out[start + i] += 0.35 * math.exp(-t * 25.0) * (rng.random() * 2 - 1)
        hat = int((k + 0.5) * beat * rate)
        for i in range(int(0.03 * rate)):
            if hat + i < n:
                out[hat + i] += 0.15 * math.exp(-i / rate * 120.0) * (rng.random() * 2 - 1)
        k += 1
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32000)) for v in out))


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def socket_in(folder):
    for root, _, files in os.walk(folder):
        for f in files:
            if stat.S_ISSOCK(os.lstat(os.path.join(root, f)).st_mode):
                return True
    return False


def holds_open(pid, path):
    fds = f"/proc/{pid}/fd"
    try:
        return any(os.path.realpath(os.path.join(fds, fd)) == path for fd in os.listdir(fds))
    except OSError:
        return False


def main():
    app = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tactora-instance-") as tmp:
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(tmp, "config"), HOME=tmp)
        track = os.path.realpath(os.path.join(tmp, "second 'launch'.wav"))
        write_groove(track)

        first = subprocess.Popen([app], env=env)
        try:
            assert wait_for(lambda: socket_in(runtime), 30), "the first launch never listened"
            second = subprocess.run([app, track], env=env, timeout=30)
            assert second.returncode == 0, f"the second launch ended with {second.returncode}"
            assert first.poll() is None, "the first launch ended"
            assert wait_for(lambda: holds_open(first.pid, track), 60), "the first launch did not open the file"
            # A second launch without a file only raises the window, and still ends with 0.
            assert subprocess.run([app], env=env, timeout=30).returncode == 0
        finally:
            first.send_signal(signal.SIGTERM)
            code = first.wait(timeout=30)
        assert code == 0, f"the first launch ended with {code} on SIGTERM"
    print("single instance: ok")


if __name__ == "__main__":
    main()
