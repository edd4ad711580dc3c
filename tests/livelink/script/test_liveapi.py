"""The calls where references disagree on what Live does: made so that every reading
gives the asked result, and read back."""
import pytest

import Live
from conftest import script_module

liveapi = script_module("liveapi")


class Reversed(object):
    """A constructor that reads its two numbers the other way round."""

    def __init__(self, *args, **kw):
        if kw:
            self.sample_time, self.beat_time = kw["sample_time"], kw["beat_time"]
        else:
            self.beat_time, self.sample_time = args


class KeywordsOnly(Live.WarpMarker):
    def __init__(self, *args, **kw):
        if args:
            raise TypeError("keywords, please")
        Live.WarpMarker.__init__(self, **kw)


@pytest.mark.parametrize("constructor, quirks", [
    (None, ()), (None, ("warp_marker_positional_only",)), (KeywordsOnly, ()), (Reversed, ()),
])
def test_warp_markers_are_built_the_way_that_reads_back(monkeypatch, constructor, quirks):
    Live.World(quirks=quirks)
    if constructor is not None:
        monkeypatch.setattr(Live.Clip, "WarpMarker", constructor)
    maker = liveapi.MarkerMaker()
    for seconds, beat in ((0.5, 0.0), (1.0, 1.0), (1.5, 2.0)):
        marker = maker.make(seconds, beat)
        assert (marker.sample_time, marker.beat_time) == (seconds, beat)


def test_a_constructor_that_fits_neither_way_is_an_error(monkeypatch):
    Live.World()

    def broken(*args, **kw):
        raise TypeError("no")
    monkeypatch.setattr(Live.Clip, "WarpMarker", broken)
    with pytest.raises(TypeError):
        liveapi.MarkerMaker().make(0.5, 0.0)


READINGS = [(), ("start_marker_ignored_unlooped",), ("end_marker_inert_unlooped",),
            ("start_marker_ignored_unlooped", "end_marker_inert_unlooped", "loop_off_clamps_end")]


@pytest.mark.parametrize("quirks", READINGS, ids=lambda q: "+".join(q) or "lom")
@pytest.mark.parametrize("start, end", [(-1.0, 7.0), (9.0, 20.0), (-30.0, -10.0), (2.0, 3.0)])
def test_start_and_end_take_in_every_reading(tmp_path, quirks, start, end):
    world = Live.World(quirks=quirks)
    track = world.add_track("Drums")
    audio = tmp_path / "a.wav"
    audio.write_bytes(b"RIFF")
    clip = track.clip_slots[0].create_audio_clip(str(audio))
    assert liveapi.set_region(clip, start, end)
    assert (clip._start, clip._end, clip.looping) == (start, end, False)
    assert liveapi.region_of(liveapi.clip_state(clip)) == (start, end)


@pytest.mark.parametrize("quirks", [("arrangement_unlooped_writes_ignored",),
                                    ("arrangement_unlooped_writes_ignored", "start_marker_ignored_unlooped",
                                     "end_marker_inert_unlooped")], ids=["ignored", "ignored+inert"])
def test_an_arrangement_clip_that_ignores_unlooped_writes_takes_them_looped(tmp_path, quirks):
    world = Live.World(quirks=quirks)
    track = world.add_track("Drums")
    audio = tmp_path / "a.wav"
    audio.write_bytes(b"RIFF")
    clip = track.create_audio_clip(str(audio), 4.0)
    assert liveapi.set_region(clip, -1.0, 7.0)
    assert (clip._start, clip._end, clip.looping) == (-1.0, 7.0, False)
