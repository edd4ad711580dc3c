"""The surface as Live meets it: built on Live's control-surface class, with an answer
for every call Live makes on a surface."""
import socket

import pytest

import Live
from _Framework.ControlSurface import ControlSurface

# Every call Live makes on a control surface, with arguments as Live passes them
# (PhotonicVelocity/LiveAPI content/12.3.6/remote-scripts.md, "Lifecycle methods", and the
# framework class Live's own scripts build on), and what the answer must be.
LIVE_CALLS = [
    ("connect_script_instances", ((),), None),
    ("update_display", (), None),
    ("receive_midi", ((0x90, 60, 100),), None),
    ("receive_midi_chunk", (((0x90, 60, 100), (0x80, 60, 0)),), None),
    ("build_midi_map", (object(),), None),
    ("port_settings_changed", (), None),
    ("refresh_state", (), None),
    ("is_extension", (), bool),
    ("can_lock_to_devices", (), bool),
    ("lock_to_device", (object(),), None),
    ("unlock_from_device", (object(),), None),
    ("restore_bank", (0,), None),
    ("toggle_lock", (), None),
    ("suggest_input_port", (), str),
    ("suggest_output_port", (), str),
    ("suggest_map_mode", (7, 0), int),
    ("suggest_needs_takeover", (7, 0), bool),
    ("supports_pad_translation", (), bool),
    ("instance_identifier", (), int),
    ("set_enabled", (True,), None),
]


def test_the_surface_is_built_on_lives_control_surface_class(script):
    assert isinstance(script.surface, ControlSurface)
    assert any("(TactoraSurface)" in line for line in script.c_instance.log)


@pytest.mark.parametrize("name, args, answer", LIVE_CALLS, ids=[c[0] for c in LIVE_CALLS])
def test_every_call_live_makes_has_an_answer(script, name, args, answer):
    result = getattr(script.surface, name)(*args)
    if answer is not None:
        assert isinstance(result, answer)
    # The surface still serves after it.
    assert script.ask({"cmd": "hello"})["ok"] is True


def test_the_frameworks_scheduled_work_still_runs_on_every_tick(script):
    ran = []
    script.surface.schedule_message(1, ran.append, "later")
    script.tick()
    assert ran == []
    script.tick()
    assert ran == ["later"]


def test_disconnect_lets_the_port_go(script):
    port = script.port
    script.surface.disconnect()
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.close()
    with pytest.raises(RuntimeError):
        script.surface.schedule_message(0, lambda: None)
    script.surface.disconnect = lambda: None  # the fixture's own disconnect


def test_a_saved_set_is_read_ahead_a_little_per_tick(script, world, tmp_path):
    from conftest import save_set
    world.meters = [(0.0, 4, 4), (8.0, 3, 4)]
    save_set(world, tmp_path, filler=4000000)
    script.tick(400)
    done, meters = script.surface._meters.read(world.set_path, 0.0)
    assert done and meters.sections == [(0.0, 4, 4), (8.0, 3, 4)]
