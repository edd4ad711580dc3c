"""A stand-in for Live's framework base class `_Framework.ControlSurface.ControlSurface`.

It models what Live's own class does for a surface built on it, as public references
describe it (PhotonicVelocity/LiveAPI content/12.3.6/remote-scripts.md; the published
decompilations of Live's framework): the constructor takes Live's c_instance, song() and
application() reach Live, log_message writes "(ClassName) text" to Live's log,
schedule_message runs a callback after a number of update_display ticks, and every call
Live makes on a surface has an answer. It is strict where Live would fail: the base class
must be initialised before the surface uses it, and nothing may be scheduled or run once
the surface is disconnected.
"""
import contextlib

import Live


class ControlSurface(object):
    def __init__(self, c_instance=None, *a, **k):
        super(ControlSurface, self).__init__(*a, **k)
        if c_instance is None:
            raise TypeError("ControlSurface needs Live's c_instance")
        self._c_instance = c_instance
        self._scheduled = []
        self._disconnected = False
        self._in_guard = False
        # Live's class reaches the song and its view at once.
        self.song().view
        self.log_message("Initializing...")

    # Reaching Live.

    def song(self):
        return self._c_instance.song()

    def application(self):
        return Live.Application.get_application()

    def log_message(self, *message):
        self._live()
        self._c_instance.log_message("(%s) %s" % (self.__class__.__name__, " ".join(map(str, message))))

    def show_message(self, message):
        self._live()
        self._c_instance.show_message(message)

    def instance_identifier(self):
        return self._c_instance.instance_identifier()

    def request_rebuild_midi_map(self):
        self._c_instance.request_rebuild_midi_map()

    @contextlib.contextmanager
    def component_guard(self):
        if self._in_guard:
            yield
            return
        self._in_guard = True
        try:
            yield
        finally:
            self._in_guard = False

    def schedule_message(self, delay_in_ticks, callback, parameter=None):
        """callback (with parameter, when one is given) runs on the update_display tick
        delay_in_ticks ticks from now; 0 means the next tick."""
        self._live()
        self._scheduled.append([max(int(delay_in_ticks), 0), callback, parameter])

    # What Live calls on a surface.

    def update_display(self):
        self._live()
        with self.component_guard():
            due = [m for m in self._scheduled if m[0] <= 0]
            self._scheduled = [m for m in self._scheduled if m[0] > 0]
            for m in self._scheduled:
                m[0] -= 1
            for _delay, callback, parameter in due:
                if parameter is not None:
                    callback(parameter)
                else:
                    callback()

    def disconnect(self):
        self._scheduled = []
        self._disconnected = True

    def connect_script_instances(self, instanciated_scripts):
        pass

    def build_midi_map(self, midi_map_handle):
        self._live()

    def receive_midi(self, midi_bytes):
        self._live()

    def port_settings_changed(self):
        self.refresh_state()

    def refresh_state(self):
        self.update()

    def update(self):
        self._live()

    def can_lock_to_devices(self):
        return False

    def lock_to_device(self, device):
        pass

    def unlock_from_device(self, device):
        pass

    def restore_bank(self, bank_index):
        pass

    def toggle_lock(self):
        self._c_instance.toggle_lock()

    def suggest_input_port(self):
        return ""

    def suggest_output_port(self):
        return ""

    def suggest_map_mode(self, cc_no, channel):
        return -1

    def suggest_needs_takeover(self, cc_no, channel):
        return True

    def supports_pad_translation(self):
        return False

    def set_enabled(self, enable):
        pass

    def _live(self):
        if not hasattr(self, "_c_instance"):
            raise RuntimeError("ControlSurface.__init__ has not run")
        if self._disconnected:
            raise RuntimeError("the control surface is disconnected")
