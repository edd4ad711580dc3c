"""What the script does in (fake) Live for "hello" and "zovo": under Live as its Object
Model describes it, under each quirk of Live 12 alone, and under all of them at once.
The clip must land as asked, or the answer must say what Live holds otherwise."""
import json
import re
import sys

import pytest

import Live
from conftest import SCRIPT, save_set, zovo

QUIRK_SETS = [()] + [(q,) for q in sorted(Live.QUIRKS)] + [tuple(sorted(Live.QUIRKS))]


@pytest.fixture(params=QUIRK_SETS, ids=lambda q: "lom" if not q else q[0] if len(q) == 1 else "all")
def quirks(request):
    return request.param


def reported(world, request):
    """What the answer must name as differing: what Live holds and the script can't mend."""
    differs = []
    if request.get("warped", True):
        mode = request.get("zovo_mode", 4)
        if "complex_unavailable" in world.quirks and mode in (4, 6):
            differs.append(Live.REPORTED["complex_unavailable"])
    return differs


def landing(clip, request):
    """What the clip plays, told apart from how Live holds it: the markers sent that it
    holds and any of Live's own that lie off the line they draw (none may), its start and
    end, and where its 1 plays - all with the one shift of every clip beat the script may
    have chosen taken out."""
    sent = [tuple(m) for m in request["markers"]]
    held = [(m.sample_time, m.beat_time) for m in clip.warp_markers]
    shift = 0.0
    if sent:
        firsts = [b for t, b in held if abs(t - sent[0][0]) < 1e-9]
        shift = firsts[0] - sent[0][1] if firsts else 0.0
    ours, off_line = [], 0
    times = [t for t, _b in sent]
    for t, b in held:
        b -= shift
        if (t, b) in sent or any(abs(t - s) < 1e-9 and abs(b - sb) < 1e-9 for s, sb in sent):
            ours.append([t, b])
        elif len(sent) >= 2:
            i = min(max(sum(1 for x in times if x <= t), 1), len(sent) - 1)
            (t0, b0), (t1, b1) = sent[i - 1], sent[i]
            if abs(b - (b0 + (t - t0) * (b1 - b0) / (t1 - t0))) > 1e-6:
                off_line += 1
    out = {"markers": ours, "off_line": off_line, "start": clip._start - shift, "end": clip._end - shift,
           "looping": clip.looping}
    if clip.start_time is not None:
        out["one_at"] = clip.start_time + shift - clip._start
        out["length"] = clip.end_time - clip.start_time
    return out


def expect(world, request, **members):
    answer = dict(members)
    differs = reported(world, request)
    if differs:
        answer["differs"] = differs
    return answer


def placed(world, track=1):
    (clip,) = world.tracks[track].arrangement_clips
    return clip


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

    mode = 4 if not reported(world, request) else 0
    assert answer == expect(world, request, ok=True, where="arrangement", one_bar=3, target_name="Song",
                            markers=8, total=8, signature="4/4", signature_asked="4/4",
                            held={"warping": True, "warp_mode": mode, "start": -1.0, "end": 7.0,
                                  "position": 7.0, "one_at": 8.0})
    drums, new = world.tracks
    assert drums.arrangement_clips == ()
    assert new.name == "Song"
    clip = placed(world)
    held = landing(clip, request)
    assert held["markers"] == request["markers"] and held["off_line"] == 0
    assert (held["start"], held["end"], held["looping"]) == (-1.0, 7.0, False)
    assert clip.start_time == 7.0  # the audio starts one beat before the 1
    assert held["one_at"] == 8.0
    assert held["length"] == pytest.approx(8.0)
    assert (clip.name, clip.warping, clip.warp_mode) == ("Song", True, mode)
    # The Session slot it was made in is empty again.
    assert not any(s.has_clip for s in new.clip_slots)


def test_session_takes_the_selected_scenes_slot(script, world, audio):
    world.application.view.focused_document_view = "Session"
    world.song.view.selected_scene = world.scenes[2]
    request = zovo(audio, clip_start="one")
    answer = script.ask(request)

    assert answer["where"] == "session"
    assert "one_bar" not in answer
    assert answer.get("differs", []) == reported(world, request)
    clip = world.tracks[1].clip_slots[2].clip
    held = landing(clip, request)
    assert held["markers"] == request["markers"] and held["off_line"] == 0
    assert held["start"] == 0.0  # on the 1


def test_the_selected_track_takes_the_clip(script, world, audio):
    answer = script.ask(zovo(audio, target="selected"))
    assert (answer["target"], answer["target_name"]) == ("selected", "Drums")
    assert "why_new" not in answer
    assert len(world.tracks) == 1 and len(world.tracks[0].arrangement_clips) == 1


def test_a_selected_track_with_every_slot_full_gets_a_scene_for_the_while(script, world, audio):
    for slot in world.tracks[0].clip_slots:
        slot.create_audio_clip(audio)
    scenes = len(world.scenes)
    request = zovo(audio, target="selected")
    answer = script.ask(request)
    assert answer["target"] == "selected" and answer["markers"] == 8
    assert landing(world.tracks[0].arrangement_clips[0], request)["markers"] == request["markers"]
    assert len(world.scenes) == scenes and all(s.has_clip for s in world.tracks[0].clip_slots)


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
    request = zovo(audio, **members)
    answer = script.ask(request)
    clip = placed(world)
    assert clip.start_time == pytest.approx(start)
    assert landing(clip, request)["one_at"] == pytest.approx(one)
    bar = meter[0] * 4.0 / meter[1]
    assert one % bar == pytest.approx(0.0)
    assert answer["one_bar"] == int(one / bar) + 1


def test_refused_markers_are_counted_and_logged(script, world, audio):
    world.refuse_marker = lambda m: m.sample_time in (2.0, 3.0)  # beats 3 and 5
    request = zovo(audio)
    answer = script.ask(request)
    assert (answer["ok"], answer["markers"], answer["total"]) == (True, 6, 8)
    assert "markers" in answer["differs"]
    assert [b for _t, b in landing(placed(world), request)["markers"]] == [0, 1, 2, 4, 6, 7]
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
    clip = placed(world)
    assert (clip.signature_numerator, clip.signature_denominator) == (3, 4)


def _playing(w, folder):
    w.song.is_playing = True


def _meter_changes(w, folder):
    w.meters = [(0.0, 4, 4), (8.0, 3, 4)]
    w.song.current_song_time = 12.5


@pytest.mark.parametrize("setup, why", [(_playing, "playing"), (_meter_changes, "meter_changes")])
def test_refusals_touch_nothing(script, world, audio, tmp_path, setup, why):
    if why == "meter_changes" and world.quirks & {"beats_reading_global_signature", "signature_global"}:
        pytest.skip("Live's reading hides the change: only the saved set shows it (below)")
    setup(world, tmp_path)
    before = world.revision
    answer = script.ask(zovo(audio, set_signature=[3, 4]))
    assert (answer["ok"], answer["refused"]) == (False, why)
    assert answer["error"]
    assert world.revision == before and len(world.tracks) == 1


@pytest.mark.parametrize("change, at, one, one_bar", [
    (8.0, 11.0, 17.0, 6),   # bar 4, the second 3/4 bar: a lead-in of 4 beats takes two 3/4 bars
    (8.0, 12.5, 17.0, 6),   # inside bar 4: the bar line at or before the click is 11
    (8.0, 7.0, 8.0, 3),     # inside 4/4 bar 2: the change is the next bar line
    (6.0, 5.0, 9.0, 4),     # 4/4 bar 2 is cut short by the change at 6, and counts
])
def test_meter_changes_come_from_the_saved_set(script, world, audio, tmp_path, change, at, one, one_bar):
    world.meters = [(0.0, 4, 4), (change, 3, 4)]
    save_set(world, tmp_path, filler=300000)
    world.song.current_song_time = at
    request = zovo(audio)
    answer = script.ask(request)
    assert answer["ok"] is True and answer.get("differs", []) == reported(world, request)
    assert landing(placed(world), request)["one_at"] == pytest.approx(one)
    assert answer["one_bar"] == one_bar


def test_without_the_saved_set_a_click_on_a_bar_line_after_a_change_is_enough(script, world, audio):
    if world.quirks & {"beats_reading_global_signature", "signature_global"}:
        pytest.skip("Live's reading hides the change: only the saved set shows it")
    world.meters = [(0.0, 4, 4), (8.0, 3, 4)]
    world.song.current_song_time = 11.0  # bar 4, the second 3/4 bar
    request = zovo(audio)
    answer = script.ask(request)
    # A lead-in of 4 beats takes two 3/4 bars: the 1 on bar 6.
    assert landing(placed(world), request)["one_at"] == 17.0
    assert answer["one_bar"] == 6


def test_a_saved_set_that_differs_from_live_is_not_believed(script, world, audio, tmp_path):
    if world.quirks & {"beats_reading_global_signature", "signature_global"}:
        pytest.skip("Live's reading hides the change")
    world.meters = [(0.0, 6, 8)]
    save_set(world, tmp_path)                      # saved in 6/8 ...
    world.meters = [(0.0, 4, 4), (8.0, 3, 4)]      # ... changed since, not saved
    world.song.current_song_time = 12.5
    answer = script.ask(zovo(audio))
    assert answer["refused"] == "meter_changes"


def test_speech_puts_its_first_word_on_a_bar(script, world, audio):
    world.song.tempo = 120.0
    world.song.current_song_time = 5.0
    answer = script.ask(zovo(audio, warped=False, markers=[], start_beat=0.0, end_beat=0.0, bar_beat=0.0,
                             first_sound=1.3, time_signature=None, speech_on_bar=True))
    clip = placed(world)
    assert clip.warping is False
    # The first word, 2.6 beats in at 120 BPM, on the first bar line after bar 2: 8.
    assert clip.start_time + 2.6 == pytest.approx(8.0)
    assert (answer["one_bar"], answer["markers"], answer["total"]) == (3, 0, 0)
    assert "signature_asked" not in answer and "differs" not in answer
    # The whole file plays, however Live left the end when warp went off.
    assert (clip._start, clip._end) == (0.0, 30.0)
    assert clip.end_time - clip.start_time == pytest.approx(60.0)


@pytest.mark.parametrize("missing", [(Live.ClipSlot.ClipSlot, "create_audio_clip"),
                                     (Live.Track.Track, "duplicate_clip_to_arrangement"),
                                     (Live.Clip.Clip, "add_warp_marker")])
def test_without_what_the_send_needs_live_gets_a_clear_error(script, world, audio, monkeypatch, missing):
    monkeypatch.delattr(*missing)
    answer = script.ask(zovo(audio))
    assert answer["ok"] is False and "12.0.5" in answer["error"]
    assert len(world.tracks) == 1


def test_a_long_send_takes_ticks_and_hello_is_answered_meanwhile(script, world, audio, monkeypatch):
    monkeypatch.setattr(sys.modules["Tactora.surface"], "JOB_SLICE", 0.0)  # one step per tick
    world.durations[audio] = 600.0
    n = 2000
    request = zovo(audio, markers=[[0.5 + 0.25 * i, float(i)] for i in range(n)], end_beat=float(n))
    sock = script.connect()
    sock.sendall((json.dumps(request) + "\n").encode())
    for _ in range(1000):
        script.tick()
        made = len(world.tracks) > 1 and world.tracks[1].clip_slots[0].clip
        if made and made.warp_markers and made.warping:
            break
    assert script.ask({"cmd": "hello"})["ok"] is True
    assert made and len(made.warp_markers) < n
    line = script.exchange(sock)
    sock.close()
    answer = json.loads(line)
    assert (answer["markers"], answer["total"]) == (n, n)
    assert landing(placed(world), request)["markers"] == request["markers"]


def test_live_without_complex_gets_its_clip_and_the_answer_says_so(script, world, audio):
    if "complex_unavailable" not in world.quirks:
        pytest.skip("Live has Complex here")
    answer = script.ask(zovo(audio))
    assert answer["ok"] is True and answer["differs"] == ["warp_mode"]
    assert (answer["markers"], answer["total"]) == (8, 8)
    assert any("no warp mode 4" in line for line in script.c_instance.log)
