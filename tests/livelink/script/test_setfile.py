"""The set's time signatures from its saved file, as Live writes it."""
import gzip
import os

import pytest

import Live
from conftest import in_steps, save_set, script_module

setfile = script_module("setfile")


@pytest.mark.parametrize("value, signature", [
    (201, (4, 4)), (200, (3, 4)), (198, (1, 4)), (296, (99, 4)), (302, (6, 8)),
    (0, (1, 1)), (494, (99, 16)), (495, None), (-1, None),
])
def test_stored_values(value, signature):
    assert setfile.signature_of(value) == signature


def read(path):
    reader = setfile.SetMeterReader(path)
    _done, steps = in_steps(reader.step)
    return reader.meters, steps


@pytest.mark.parametrize("main", ["MainTrack", "MasterTrack"])
def test_changes_are_read_a_piece_at_a_time(tmp_path, main):
    world = Live.World()
    world.meters = [(0.0, 4, 4), (8.0, 3, 4), (20.0, 6, 8)]
    # Incompressible filler before the main track, as other tracks' data would be.
    path = save_set(world, tmp_path, main=main)
    with gzip.open(path, "rb") as f:
        xml = f.read()
    at = xml.index(b"<" + main.encode())
    with gzip.open(path, "wb") as f:
        f.write(xml[:at] + b"<Junk>" + os.urandom(3000000).hex().encode() + b"</Junk>" + xml[at:])
    meters, steps = read(path)
    assert meters.sections == [(0.0, 4, 4), (8.0, 3, 4), (20.0, 6, 8)]
    assert steps > 10


def test_a_set_without_changes(tmp_path):
    world = Live.World()
    world.meters = [(0.0, 7, 8)]
    meters, _ = read(save_set(world, tmp_path))
    assert meters.sections == [(0.0, 7, 8)] and not meters.changes()


@pytest.mark.parametrize("content", [b"", b"not gzip at all", gzip.compress(b"<Ableton><LiveSet></LiveSet></Ableton>"),
                                     gzip.compress(b"<Ableton><LiveSet><MainTrack><TimeSignature>")[:-5]])
def test_what_says_nothing_gives_nothing(tmp_path, content):
    path = tmp_path / "Set.als"
    path.write_bytes(content)
    assert read(str(path))[0] is None


def test_no_file_gives_nothing(tmp_path):
    assert read(str(tmp_path / "missing.als"))[0] is None
    assert read("")[0] is None
