"""How long Live's main thread is held by one update_display call of the Tactora script
while one client dribbles 1 MiB at it and another sends a 2000-marker "zovo", and while
a "zovo" of 70,000 markers (short numbers, so the line stays under 1 MiB) is read,
checked and carried out.

Runs the script from resources/remote-script over the fake of Live's API in
tests/livelink/script, calling update_display every 10 ms (Live calls it about every
100 ms; more calls only give more samples). The fake's own calls are cheap, so the
figure is the script's share of a tick. Run by hand:

    /usr/bin/python3 -B tools/bench-remote-script/longest_tick.py
"""
import json
import os
import socket
import sys
import threading
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "livelink", "script"))

import Live  # noqa: E402  the fake
from scripthost import free_port, load_script  # noqa: E402

MIB = 1048576


def dribble(port, payload, seconds, done):
    """Sends `payload` in even pieces over `seconds`, then reads whatever comes back."""
    s = socket.create_connection(("127.0.0.1", port))
    pieces = 256
    size = (len(payload) + pieces - 1) // pieces
    try:
        for i in range(pieces):
            s.sendall(payload[i * size:(i + 1) * size])
            time.sleep(seconds / pieces)
        s.settimeout(10)
        done.append(s.recv(4096))
    except OSError as e:
        done.append(("closed", str(e)))
    finally:
        s.close()


def send(port, line, done):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(line)
    s.settimeout(60)
    got = b""
    while b"\n" not in got:
        chunk = s.recv(65536)
        if not chunk:
            break
        got += chunk
    s.close()
    done.append(got)


def run(label, dribbled, n=2000):
    world = Live.World()
    world.song.view.selected_track = world.add_track("Drums")
    package = load_script()
    port = free_port()
    sys.modules["Tactora.surface"].LISTEN_PORT = port
    surface = package.create_instance(Live.FakeCInstance(world))
    surface.update_display()

    audio = os.path.join(ROOT, "resources", "remote-script", "__init__.py")  # any regular file
    zovo = {"cmd": "zovo", "path": audio, "name": "Song", "warped": True, "zovo_mode": 4,
            "markers": [[0.25 + 0.5 * i, float(i)] for i in range(n)], "start_beat": -0.5,
            "end_beat": float(n), "bar_beat": 4.0, "first_sound": 0.0, "time_signature": [4, 4]}
    if n > 2000:
        # Whole seconds and beats, written tightly, keep 70,000 markers under 1 MiB.
        zovo.update(markers=[[i + 1, 2 * i] for i in range(n)], start_beat=-2.0, end_beat=2.0 * n)
    # Only the bytes go to the client: the request's objects would sit in this process
    # beside the script's and make Python's collector slower than Live's would be.
    line = (json.dumps(zovo, separators=(",", ":")) + "\n").encode()
    del zovo
    world.durations[audio] = 2.0 * n
    dribbled_done, sent_done = [], []
    threads = [threading.Thread(target=send, args=(port, line, sent_done))]
    if dribbled is not None:
        threads.append(threading.Thread(target=dribble, args=(port, dribbled, 2.0, dribbled_done)))
    else:
        dribbled_done.append(b"")
    for t in threads:
        t.start()

    ticks = []
    end = time.monotonic() + 120
    while (not dribbled_done or not sent_done) and time.monotonic() < end:
        world.advance()
        start = time.perf_counter()
        surface.update_display()
        ticks.append(time.perf_counter() - start)
        time.sleep(0.01)
    for t in threads:
        t.join()
    surface.disconnect()

    answer = json.loads(sent_done[0])
    markers = len(world.tracks[1].arrangement_clips[0].warp_markers)
    ticks.sort()
    print("%s: longest update_display %.2f ms, median %.3f ms, 99th percentile %.2f ms over %d ticks;"
          " zovo answer markers %s of %s (%d in the clip); the dribbling client got %r"
          % (label, 1000 * ticks[-1], 1000 * ticks[len(ticks) // 2], 1000 * ticks[int(0.99 * len(ticks))],
             len(ticks), answer.get("markers"), answer.get("total"), markers, dribbled_done[0][:60]))


def main():
    # 1 MiB without a line feed: refused once the limit is passed.
    run("1 MiB of junk", b"x" * (MIB + 1))
    # A whole 1 MiB request line: decoded and parsed in one tick.
    pad = MIB - len(b'{"cmd": "hello", "pad": ""}\n')
    run("a 1 MiB hello", b'{"cmd": "hello", "pad": "' + b"p" * pad + b'"}\n')
    run("a 70,000-marker zovo", None, 70000)


if __name__ == "__main__":
    main()
