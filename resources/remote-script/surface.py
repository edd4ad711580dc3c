"""The control surface Live talks to: Live calls update_display about ten times a
second on its main thread, and every tick serves the network and moves the current
"zovo" job on a little. Nothing here blocks."""
import time

from . import liveapi
from . import server
from . import wire
from . import zovo

LISTEN_PORT = 9927

# The most a tick spends on a job, in seconds.
JOB_SLICE = 0.01


class TactoraSurface(object):
    def __init__(self, c_instance, version):
        self._c = c_instance
        self._version = version
        self._jobs = []
        self._server = server.Server(LISTEN_PORT, self._handle, self._log)
        self._log("version %s" % version)

    # What Live calls.

    def update_display(self):
        try:
            self._server.poll()
            self._work()
        except Exception as e:
            self._log("tick failed: %r" % (e,))

    def disconnect(self):
        self._jobs = []
        self._server.close()

    def connect_script_instances(self, instanciated_scripts):
        pass

    def refresh_state(self):
        pass

    def build_midi_map(self, midi_map_handle):
        pass

    def receive_midi(self, midi_bytes):
        pass

    def can_lock_to_devices(self):
        return False

    def suggest_input_port(self):
        return ""

    def suggest_output_port(self):
        return ""

    def suggest_map_mode(self, cc_no, channel):
        return liveapi.map_mode_absolute()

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
            data = wire.parse_line(line)
            cmd = data.get("cmd")
            if cmd == "hello":
                song = liveapi.song(self._c)
                return {"ok": True, "version": self._version,
                        "signature": "%d/%d" % liveapi.signature(song)}
            if cmd == "zovo":
                self._jobs.append((zovo.ZovoJob(self._c, wire.Zovo(data)), connection))
                return None
            return wire.failure("Unknown command")
        except wire.BadRequest as e:
            return wire.failure(str(e))
        except Exception as e:
            self._log("request failed: %r" % (e,))
            return wire.failure("The script failed: %s" % (e,))

    def _work(self):
        # One job at a time, in arrival order; a "hello" is answered meanwhile.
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
