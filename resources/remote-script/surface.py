"""The control surface Live talks to, built on Live's own control-surface class, which
answers every call Live makes on a surface (MIDI map, ports, locks, state). Live calls
update_display about ten times a second on its main thread; every tick lets the
framework run its scheduled work, serves the network and moves the current job on a
little. Nothing here blocks, and no tick spends more than a few milliseconds."""
import time

from _Framework.ControlSurface import ControlSurface

from . import liveapi
from . import server
from . import setfile
from . import wire
from . import zovo

LISTEN_PORT = 9927

# The most a tick spends on jobs, and on reading the saved set while there is none.
JOB_SLICE = 0.003
IDLE_SLICE = 0.001
# A request line this short is parsed and checked in the tick it arrives.
SHORT_LINE = 8192


class SetMeters(object):
    """The saved set's time signatures, kept for as long as its file is unchanged."""

    def __init__(self):
        self._reader = None

    def read(self, path, deadline):
        """(done, placing.Meters or None) for the file at path, reading on until the
        time.monotonic() deadline."""
        key = setfile.file_key(path)
        reader = self._reader
        if reader is None or reader.path != path or reader.key != key:
            if reader is not None:
                reader.close()
            reader = self._reader = setfile.SetMeterReader(path)
        return reader.step(deadline), reader.meters

    def close(self):
        if self._reader is not None:
            self._reader.close()
            self._reader = None


class RequestJob(object):
    """A request line too long for one tick: parsed, checked and carried out a piece per
    tick, like the "zovo" work it turns into."""

    def __init__(self, surface, parser):
        self._surface = surface
        self._parser = parser
        self._check = None
        self._work = None

    def step(self, deadline):
        try:
            if self._parser is not None:
                if not self._parser.step(deadline):
                    return None
                data, self._parser = self._parser.value, None
                answer, self._check = self._surface._dispatch(data)
                if answer is not None:
                    return answer
            if self._check is not None:
                request = self._check.step(deadline)
                if request is None:
                    return None
                self._check = None
                self._work = self._surface._zovo_job(request)
            return self._work.step(deadline)
        except wire.BadRequest as e:
            return wire.failure(str(e))
        except Exception as e:
            self._surface._log("request failed: %r" % (e,))
            return wire.failure("The script failed: %s" % (e,))


class TactoraSurface(ControlSurface):
    def __init__(self, c_instance, version):
        ControlSurface.__init__(self, c_instance)
        self._c = c_instance
        self._version = version
        self._jobs = []
        self._meters = SetMeters()
        self._server = server.Server(LISTEN_PORT, self._handle, self._log)
        self._log("version %s" % version)

    # What Live calls, beyond what the framework answers.

    def update_display(self):
        ControlSurface.update_display(self)
        try:
            self._server.poll()
            if self._jobs:
                self._work()
            else:
                self._warm()
        except Exception as e:
            self._log("tick failed: %r" % (e,))

    def disconnect(self):
        self._jobs = []
        self._server.close()
        self._meters.close()
        ControlSurface.disconnect(self)

    def receive_midi_chunk(self, midi_chunk):
        for message in midi_chunk:
            self.receive_midi(message)

    def is_extension(self):
        return False

    # Our own.

    def _log(self, text):
        try:
            liveapi.log(self._c, text)
        except Exception:
            pass

    def _handle(self, line, connection):
        try:
            parser = wire.LineParser(line)
            if len(line) <= SHORT_LINE and parser.step(float("inf")):
                answer, check = self._dispatch(parser.value)
                if answer is not None:
                    return answer
                request = check.step(float("inf"))
                self._jobs.append((self._zovo_job(request), connection))
                return None
            self._jobs.append((RequestJob(self, parser), connection))
            return None
        except wire.BadRequest as e:
            return wire.failure(str(e))
        except Exception as e:
            self._log("request failed: %r" % (e,))
            return wire.failure("The script failed: %s" % (e,))

    def _dispatch(self, data):
        """(answer, None) for a request answered at once, (None, ZovoCheck) for a "zovo"."""
        cmd = data.get("cmd")
        if cmd == "hello":
            song = liveapi.song(self._c)
            return {"ok": True, "version": self._version,
                    "signature": "%d/%d" % liveapi.signature(song)}, None
        if cmd == "zovo":
            return None, wire.ZovoCheck(data)
        return wire.failure("Unknown command"), None

    def _zovo_job(self, request):
        return zovo.ZovoJob(self._c, request, self._meters)

    def _work(self):
        # One job at a time, in arrival order; a short "hello" is answered meanwhile.
        deadline = time.monotonic() + JOB_SLICE
        while self._jobs:
            job, connection = self._jobs[0]
            answer = job.step(deadline)
            if answer is None:
                return
            self._jobs.pop(0)
            self._server.answer(connection, answer)
            if time.monotonic() >= deadline:
                return

    def _warm(self):
        """Reads the saved set ahead of a send, so its signatures are known by then."""
        path = liveapi.set_file(liveapi.song(self._c))
        if path:
            self._meters.read(path, time.monotonic() + IDLE_SLICE)
