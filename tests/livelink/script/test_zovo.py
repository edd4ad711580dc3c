"""What the script does in (fake) Live for "hello" and "zovo"."""
import json
import re
import sys

import pytest

import Live
from conftest import SCRIPT, zovo


def one_at(clip):
    """Where the clip's 1 (clip beat 0) plays in the Arrangement."""
    return clip.start_time - clip.start_marker


def markers(clip):
    return [[m.sample_time, m.beat_time] for m in clip.warp_markers]


def test_hello_gives_the_version_line_and_the_meter(script, world):
    with open(SCRIPT + "/__init__.py") as f:
        version = re.search(r'^VERSION = "(.*)"$', f.read(), re.M).group(1)
    assert script.ask({"cmd": "hello"}) == {"ok": True, "version": version, "signature": "4/4"}
    world.meters = [(0.0, 6, 8)]
    assert script.ask({"cmd": "hello"})["signature"] == "6/8"


def test_arrangement_puts_the_1_on_a_bar_after_the_clicked_one(script, world, audio):
    world.song.current_song_time = 5.0  # bar 2, beat 2
    request = zovo(audio)
    answer = script.ask(request)

    assert answer == {"ok": True, "where": "arrangement", "one_bar": 3, "target_name": "Song",
                      "markers": 8, "total": 8, "signature": "4/4", "signature_asked": "4/4"}
    drums, new = world.tracks
    assert drums.arrangement_clips == ()
    assert new.name == "Song"
    (clip,) = new.arrangement_clips
    assert markers(clip) == request["markers"]
    assert (clip.start_marker, clip.end_marker) == (-1.0, 7.0)
    assert clip.start_time == 7.0  # the audio starts one beat before the 1
    assert one_at(clip) == 8.0
    assert (clip.name, clip.warping, clip.warp_mode, clip.looping) == ("Song", True, 4, False)


def test_session_takes_the_selected_scenes_slot(script, world, audio):
    world.application.view.focused_document_view = "Session"
    world.song.view.selected_scene = world.scenes[2]
    request = zovo(audio, clip_start="one")
    answer = script.ask(request)

    assert answer["where"] == "session"
    assert "one_bar" not in answer
    clip = world.tracks[1].clip_slots[2].clip
    assert markers(clip) == request["markers"]
    assert clip.start_marker == 0.0  # on the 1


def test_the_selected_track_takes_the_clip(script, world, audio):
    answer = script.ask(zovo(audio, target="selected"))
    assert (answer["target"], answer["target_name"]) == ("selected", "Drums")
    assert "why_new" not in answer
    assert len(world.tracks) == 1 and len(world.tracks[0].arrangement_clips) == 1


def _return(w):
    w.song.view.selected_track = w.add_track("Reverb", "return")


def _main(w):
    w.song.view.selected_track = w.main


def _nothing(w):
    w.song.view.selected_track = None


def _midi(w):
    w.song.view.selected_track = w.add_track("Keys", "midi")


def _group(w):
    w.song.view.selected_track = w.add_track("Band", "group")


def _frozen(w):
    w.song.view.selected_track = w.add_track("Frozen", "audio", frozen=True)


def _clip_after(w):
    w.tracks[0].add_arrangement_clip(2.0, 4.5)  # still plays on the clicked bar (4)


def _slot_taken(w):
    w.application.view.focused_document_view = "Session"
    w.tracks[0].clip_slots[0].create_audio_clip(__file__)


@pytest.mark.parametrize("setup, why", [
    (_return, "not_track"), (_main, "not_track"), (_nothing, "not_track"),
    (_midi, "not_audio"), (_group, "not_audio"), (_frozen, "frozen"),
    (_clip_after, "clips"), (_slot_taken, "clips"),
])
def test_why_a_new_track(script, world, audio, setup, why):
    setup(world)
    world.song.current_song_time = 4.0
    before = len(world.tracks)
    answer = script.ask(zovo(audio, target="selected"))
    assert answer["ok"] is True
    assert (answer["target"], answer["why_new"], answer["target_name"]) == ("new", why, "Song")
    assert len(world.tracks) == before + 1


def test_a_clip_that_ends_before_the_clicked_bar_is_not_in_the_way(script, world, audio):
    world.tracks[0].add_arrangement_clip(0.0, 4.0)
    world.song.current_song_time = 4.0
    assert script.ask(zovo(audio, target="selected"))["target"] == "selected"


@pytest.mark.parametrize("meter, at, members, start, one", [
    ((4, 4), 5.0, {}, 7.0, 8.0),
    ((4, 4), 5.0, {"clip_start": "one", "bar_beat": 0.0}, 4.0, 4.0),
    ((4, 4), 0.0, {"bar_beat": 8.0, "start_beat": -8.0}, 0.0, 8.0),
    ((4, 4), 0.0, {"bar_beat": 12.0, "start_beat": -8.5}, 3.5, 12.0),
    ((3, 4), 4.0, {"bar_beat": 3.0, "time_signature": [3, 4]}, 5.0, 6.0),
    # A song in 3 kept in a 4/4 set: its 1 still on a 4/4 bar line.
    ((4, 4), 0.0, {"bar_beat": 3.0, "start_beat": -2.0, "time_signature": [3, 4]}, 2.0, 4.0),
])
def test_the_1_lands_on_a_bar_line(script, world, audio, meter, at, members, start, one):
    world.meters = [(0.0, meter[0], meter[1])]
    world.song.current_song_time = at
    answer = script.ask(zovo(audio, **members))
    (clip,) = world.tracks[1].arrangement_clips
    assert clip.start_time == pytest.approx(start)
    assert one_at(clip) == pytest.approx(one)
    bar = meter[0] * 4.0 / meter[1]
    assert one % bar == pytest.approx(0.0)
    assert answer["one_bar"] == int(one / bar) + 1


def test_refused_markers_are_counted_and_logged(script, world, audio):
    world.refuse_marker = lambda m: m.beat_time in (3.0, 5.0)
    answer = script.ask(zovo(audio))
    assert (answer["ok"], answer["markers"], answer["total"]) == (True, 6, 8)
    assert [m.beat_time for m in world.tracks[1].arrangement_clips[0].warp_markers] == [0, 1, 2, 4, 6, 7]
    assert sum("refused warp marker" in line for line in script.c_instance.log) == 2


@pytest.mark.parametrize("set_signature, signature, was", [
    ([3, 4], "3/4", "4/4"),   # SWITCH
    (None, "4/4", None),      # KEEP
    ([4, 4], "4/4", None),    # asked for what the set already has: nothing changed
])
def test_switching_the_sets_meter(script, world, audio, set_signature, signature, was):
    answer = script.ask(zovo(audio, time_signature=[3, 4], bar_beat=3.0, set_signature=set_signature))
    assert (answer["signature"], answer.get("signature_was"), answer["signature_asked"]) == (signature, was, "3/4")
    assert world.snapshot()["signature"] == signature
    clip = world.tracks[1].arrangement_clips[0]
    assert (clip.signature_numerator, clip.signature_denominator) == (3, 4)


def _playing(w):
    w.song.is_playing = True


def _meter_changes(w):
    w.meters = [(0.0, 4, 4), (8.0, 3, 4)]
    w.song.current_song_time = 12.5


@pytest.mark.parametrize("setup, why", [(_playing, "playing"), (_meter_changes, "meter_changes")])
def test_refusals_touch_nothing(script, world, audio, setup, why):
    setup(world)
    before = world.revision
    answer = script.ask(zovo(audio, set_signature=[3, 4]))
    assert (answer["ok"], answer["refused"]) == (False, why)
    assert answer["error"]
    assert world.revision == before and len(world.tracks) == 1


def test_after_a_meter_change_a_click_on_a_bar_line_is_enough(script, world, audio):
    world.meters = [(0.0, 4, 4), (8.0, 3, 4)]
    world.song.current_song_time = 11.0  # bar 4, the second 3/4 bar
    answer = script.ask(zovo(audio))
    (clip,) = world.tracks[1].arrangement_clips
    # A lead-in of 4 beats takes two 3/4 bars: the 1 on bar 6.
    assert one_at(clip) == 17.0
    assert answer["one_bar"] == 6


def test_speech_puts_its_first_word_on_a_bar(script, world, audio):
    world.song.tempo = 120.0
    world.song.current_song_time = 5.0
    answer = script.ask(zovo(audio, warped=False, markers=[], start_beat=0.0, end_beat=0.0, bar_beat=0.0,
                             first_sound=1.3, time_signature=None, speech_on_bar=True))
    (clip,) = world.tracks[1].arrangement_clips
    assert clip.warping is False
    # The first word, 2.6 beats in at 120 BPM, on the first bar line after bar 2: 8.
    assert clip.start_time + 2.6 == pytest.approx(8.0)
    assert (answer["one_bar"], answer["markers"], answer["total"]) == (3, 0, 0)
    assert "signature_asked" not in answer


def test_without_audio_clips_from_files_live_gets_a_clear_error(script, world, audio, monkeypatch):
    monkeypatch.delattr(Live.Track.Track, "create_audio_clip")
    answer = script.ask(zovo(audio))
    assert answer["ok"] is False and "12.0.5" in answer["error"]
    assert len(world.tracks) == 1


def test_a_long_send_takes_ticks_and_hello_is_answered_meanwhile(script, world, audio, monkeypatch):
    monkeypatch.setattr(sys.modules["Tactora.surface"], "JOB_SLICE", 0.0)  # one step per tick
    n = 2000
    request = zovo(audio, markers=[[0.5 + 0.25 * i, float(i)] for i in range(n)], end_beat=float(n))
    sock = script.connect()
    sock.sendall((json.dumps(request) + "\n").encode())
    script.tick(3)
    assert script.ask({"cmd": "hello"})["ok"] is True
    assert len(world.tracks[1].arrangement_clips[0].warp_markers) < n
    line = script.exchange(sock)
    sock.close()
    answer = json.loads(line)
    assert (answer["markers"], answer["total"]) == (n, n)
    assert len(world.tracks[1].arrangement_clips[0].warp_markers) == n
