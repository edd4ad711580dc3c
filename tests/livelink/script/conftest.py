"""The script under test runs over the fake Live in this folder, driven by explicit
update_display calls, with a real socket on a free port."""
import json
import os
import socket
import sys
import time

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import Live  # noqa: E402  the fake
from scripthost import SCRIPT, free_port, load_script  # noqa: E402,F401


class Script(object):
    """The loaded script, its instance inside the fake Live, and the port it serves."""

    def __init__(self, world):
        self.package = load_script()
        self.port = free_port()
        sys.modules["Tactora.surface"].LISTEN_PORT = self.port
        self.c_instance = Live.FakeCInstance(world)
        self.surface = self.package.create_instance(self.c_instance)
        self.surface.update_display()

    def tick(self, n=1):
        for _ in range(n):
            self.surface.update_display()

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=2)
        s.setblocking(False)
        return s

    def exchange(self, sock, data=b"", shut=False, seconds=10.0):
        """Sends `data` while ticking the script, then ticks until a line comes back or
        the script closes. Returns the bytes received (empty when closed without any)."""
        pending = bytes(data)
        got = bytearray()
        shut_done = False
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if pending:
                try:
                    pending = pending[sock.send(pending):]
                except BlockingIOError:
                    pass
            elif shut and not shut_done:
                sock.shutdown(socket.SHUT_WR)
                shut_done = True
            self.tick()
            try:
                chunk = sock.recv(65536)
            except BlockingIOError:
                time.sleep(0.001)
                continue
            except ConnectionResetError:
                break
            if not chunk:
                break
            got += chunk
            if b"\n" in got:
                break
        return bytes(got)

    def ask(self, message, **kw):
        """One request as the program makes it; the answer object, or None."""
        sock = self.connect()
        try:
            raw = message if isinstance(message, bytes) else (json.dumps(message) + "\n").encode()
            line = self.exchange(sock, raw, **kw)
        finally:
            sock.close()
        return json.loads(line.split(b"\n")[0]) if line else None


@pytest.fixture
def world():
    w = Live.World()
    drums = w.add_track("Drums")
    w.song.view.selected_track = drums
    return w


@pytest.fixture
def script(world):
    s = Script(world)
    yield s
    s.surface.disconnect()


@pytest.fixture
def audio(tmp_path):
    f = tmp_path / "Song.wav"
    f.write_bytes(b"RIFF")
    return str(f)


def zovo(path, **members):
    """A "zovo" request as the program builds it for a warped song in 4/4: the 1 half a
    second in, at 120 BPM, so the audio starts one beat before the 1."""
    request = {"cmd": "zovo", "path": path, "name": "Song", "warped": True, "zovo_mode": 4,
               "markers": [[0.5 + 0.5 * i, float(i)] for i in range(8)],
               "start_beat": -1.0, "end_beat": 7.0, "bar_beat": 4.0, "first_sound": 0.0,
               "time_signature": [4, 4]}
    request.update(members)
    return {k: v for k, v in request.items() if v is not None}
