"""The script under test runs over the fake Live in this folder, driven by explicit
update_display calls, with a real socket on a free port."""
import importlib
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
        self.world = world
        self.package = load_script()
        self.port = free_port()
        sys.modules["Tactora.surface"].LISTEN_PORT = self.port
        self.c_instance = Live.FakeCInstance(world)
        self.surface = self.package.create_instance(self.c_instance)
        self.surface.update_display()

    def tick(self, n=1):
        for _ in range(n):
            self.world.advance()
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
def quirks():
    """Live as its Object Model describes it; test modules that exercise Live itself
    run under every quirk too (see test_zovo.py)."""
    return ()


@pytest.fixture
def world(quirks):
    w = Live.World(quirks=quirks)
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


def save_set(world, folder, main="MainTrack", filler=0):
    """Writes the world's time signatures as Live saves them in a set (gzipped XML: the
    main track's TimeSignature automation) and makes it the open set's file. `filler`
    bytes of other tracks come first, as in a real set."""
    import gzip

    def value(n, d):
        return (n - 1) + 99 * {1: 0, 2: 1, 4: 2, 8: 3, 16: 4}[d]

    events = "".join('<EnumEvent Id="%d" Time="%s" Value="%d" />' % (i, "-63072000" if i == 0 else repr(float(s)), value(n, d))
                     for i, (s, n, d) in enumerate(world.meters))
    clip_signature = ("<TimeSignature><TimeSignatures><RemoteableTimeSignature><Numerator Value=\"7\" />"
                      "<Denominator Value=\"8\" /><Time Value=\"0\" /></RemoteableTimeSignature></TimeSignatures></TimeSignature>")
    tracks = "<AudioTrack Id=\"1\">%s<Filler>%s</Filler></AudioTrack>" % (clip_signature, "x" * filler)
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<Ableton MajorVersion="5" MinorVersion="12.0_12300">'
           "<LiveSet><Tracks>%s</Tracks><%s><AutomationEnvelopes><Envelopes>"
           '<AutomationEnvelope Id="1"><EnvelopeTarget><PointeeId Value="8" /></EnvelopeTarget><Automation><Events>'
           '<FloatEvent Id="0" Time="-63072000" Value="120" /></Events></Automation></AutomationEnvelope>'
           '<AutomationEnvelope Id="0"><EnvelopeTarget><PointeeId Value="10" /></EnvelopeTarget><Automation><Events>'
           "%s</Events></Automation></AutomationEnvelope></Envelopes></AutomationEnvelopes>"
           '<DeviceChain><Mixer><Tempo><LomId Value="0" /><Manual Value="120" /><AutomationTarget Id="8" /></Tempo>'
           '<TimeSignature><LomId Value="0" /><Manual Value="%d" /><AutomationTarget Id="10">'
           '<LockEnvelope Value="0" /></AutomationTarget></TimeSignature></Mixer></DeviceChain></%s></LiveSet></Ableton>'
           % (tracks, main, events, value(*world.meters[0][1:]), main))
    path = os.path.join(str(folder), "Set.als")
    with gzip.open(path, "wb") as f:
        f.write(xml.encode("utf-8"))
    world.set_path = path
    return path


def script_module(name):
    """One module of the script, loaded as Live loads the package."""
    load_script()
    return importlib.import_module("Tactora." + name)


def in_steps(step):
    """Calls step(deadline) with no time to spare until it gives something true: one
    bounded piece of work a call. The result and the number of calls."""
    calls = 1
    result = step(time.monotonic())
    while not result:
        calls += 1
        result = step(time.monotonic())
    return result, calls
