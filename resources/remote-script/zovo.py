"""A "zovo" request carried out in Live, a few steps per update_display tick.

Where the clip goes:
- When the Arrangement is in front, into the Arrangement, starting from the bar the
  user clicked: the bar line at or before Live's insert point. Otherwise into the
  Session, in the selected scene's slot.
- Onto the selected track when the request asks for it (`target` "selected") and that
  track can take it; else onto a new audio track right after the selected one, named
  after the clip. The answer then says `target` "new" and `why_new`:
  "not_track" (a return or the main track, or none, was selected), "not_audio" (a MIDI
  or group track), "frozen", or "clips" (in the Arrangement, a clip of that track plays
  at or after the clicked bar; in the Session, the slot holds a clip).

How the 1 lands on a bar line (Arrangement; see placing.warped_place):
- Clip beats count from the song's 1, so every marker is set with its beat as sent and
  the 1 is the clip's 1.1.1.
- With `clip_start` "one", the clip starts on the 1 and the 1 is on the clicked bar.
- Otherwise the clip starts with its audio (start marker at `start_beat`) and the 1
  goes on the first bar line after the clicked one that leaves room for the lead-in:
  `bar_beat` and the audio before the 1, each rounded up to whole bars of the set's
  meter. `one_bar` is the Live bar the 1 is on.
- A clip that is not warped plays at its own speed; with `speech_on_bar` its first word
  (`first_sound` at the set's tempo) goes on a bar line the same way, and `one_bar`
  names that bar. In the Session there are no bars, so `one_bar` is never sent there.

When the answer carries what:
- `refused` "playing" (nothing touched) while Live plays: the insert point is then the
  playhead, not the user's click.
- `refused` "meter_changes" (nothing touched) in the Arrangement when the set changes
  meter before the insert point and the point is not exactly on a bar line: the bar
  can't be told from the set's time signature.
- `signature_was` only when `set_signature` asked for a meter the set didn't have, so
  the script changed it; `signature` is always the set's meter after the send, and
  `signature_asked` the clip's own meter ("m/4"), for a warped clip.
- `markers` is how many warp markers Live took and `total` how many were tried; a
  marker Live refuses is written to Live's Log.txt and the rest still go in.
"""
import time

from . import liveapi
from . import placing
from . import wire

# Warp markers set per tick; Live's main thread also draws the screen.
MARKERS_PER_TICK = 100


def _signature_text(pair):
    return "%d/%d" % pair


class ZovoJob(object):
    """One request's work. step() does a bounded part of it and returns the answer
    once there is one."""

    def __init__(self, c_instance, request):
        self._c = c_instance
        self._req = request
        self._answer = {}
        self._clip = None
        self._next = 0
        self._old_markers = []
        self._region = None
        self._stage = self._prepare

    def step(self, deadline):
        """Works until the job ends or the time.monotonic() deadline passes. Returns the
        answer when the job has ended, else None. Never raises."""
        try:
            while self._stage is not None:
                answer = self._stage()
                if answer is not None:
                    self._stage = None
                    return answer
                if time.monotonic() >= deadline:
                    return None
        except Exception as e:  # Live raises RuntimeError and friends on refusals
            self._stage = None
            liveapi.log(self._c, "zovo failed: %r" % (e,))
            return dict(wire.failure("Live refused: %s" % (e,)), markers=0, total=len(self._req.markers))
        return None

    def _refuse(self, why, text):
        return {"ok": False, "refused": why, "error": text, "markers": 0, "total": len(self._req.markers)}

    def _prepare(self):
        req = self._req
        if not liveapi.can_load_audio_files():
            return wire.failure("This needs Live 12.0.5 or later: older Live can't load audio from a script")
        song = liveapi.song(self._c)
        if liveapi.is_playing(song):
            return self._refuse("playing", "Live is playing")

        arrangement = liveapi.arrangement_in_front()
        numerator, denominator = liveapi.signature(song)
        position = liveapi.insert_point(song)
        if arrangement:
            reading = liveapi.bars_and_beats_at_insert_point(song)
            if placing.clicked_bar(position, numerator, denominator, reading) is None:
                return self._refuse("meter_changes", "The set changes meter here")

        if req.set_signature is not None and req.set_signature != (numerator, denominator):
            liveapi.set_signature(song, *req.set_signature)
            self._answer["signature_was"] = _signature_text((numerator, denominator))
            numerator, denominator = req.set_signature

        scene = 0 if arrangement else liveapi.selected_scene_index(song)
        bar_line, bar_number = 0.0, 1
        bar = placing.bar_length(numerator, denominator)
        if arrangement:
            reading = liveapi.bars_and_beats_at_insert_point(song)
            found = placing.clicked_bar(position, numerator, denominator, reading)
            bar_line, bar_number = found if found is not None else (position, reading[0])

        track = self._choose_track(song, arrangement, bar_line, scene)

        if arrangement:
            if req.warped:
                at, start_marker, one_bar = placing.warped_place(
                    bar_line, bar_number, bar, req.start_beat, req.bar_beat, req.clip_on_one)
            else:
                first_word = req.first_sound * liveapi.tempo(song) / 60.0
                at, one_bar = placing.unwarped_place(bar_line, bar_number, bar, first_word, req.speech_on_bar)
                start_marker = None
            if at > placing.LAST_BEAT:
                return wire.failure("The clip would start after the end of Live's Arrangement")
            self._clip = liveapi.clip_in_arrangement(track, req.path, at)
            if one_bar is not None:
                self._answer["one_bar"] = one_bar
            self._answer["where"] = "arrangement"
        else:
            start_marker = (max(req.start_beat, 0.0) if req.clip_on_one else req.start_beat) if req.warped else None
            self._clip = liveapi.clip_in_session(track, scene, req.path)
            self._answer["where"] = "session"
        if self._clip is None:
            return wire.failure("Live made no clip of the audio file")

        liveapi.prepare_clip(self._clip, req.name, req.warped, req.warp_mode)
        if req.warped:
            liveapi.set_clip_signature(self._clip, *req.meter())
            self._region = (start_marker, req.end_beat)
            self._old_markers = liveapi.warp_marker_beats(self._clip)
            self._stage = self._clear_markers
        else:
            self._stage = self._finish
        return None

    def _choose_track(self, song, arrangement, bar_line, scene):
        selected = liveapi.selected_track(song)
        if self._req.to_selected:
            kind = liveapi.track_kind(song, selected)
            if kind != "audio":
                why = kind
            elif liveapi.is_frozen(selected):
                why = "frozen"
            elif (liveapi.has_clip_from(selected, bar_line) if arrangement
                  else liveapi.slot_has_clip(selected, scene)):
                why = "clips"
            else:
                self._answer["target"] = "selected"
                self._answer["target_name"] = wire.clean(liveapi.track_name(selected))
                return selected
            self._answer["target"] = "new"
            self._answer["why_new"] = why
        track = liveapi.new_audio_track(song, selected)
        liveapi.set_track_name(track, self._req.name)
        self._answer["target_name"] = self._req.name
        return track

    def _clear_markers(self):
        # Live's own guesses go first, so they can't clash with the markers sent.
        for beat in self._old_markers[:MARKERS_PER_TICK]:
            try:
                liveapi.remove_warp_marker(self._clip, beat)
            except Exception as e:
                liveapi.log(self._c, "couldn't remove Live's warp marker at beat %r: %r" % (beat, e))
        del self._old_markers[:MARKERS_PER_TICK]
        if not self._old_markers:
            self._stage = self._add_markers
        return None

    def _add_markers(self):
        markers = self._req.markers
        end = min(self._next + MARKERS_PER_TICK, len(markers))
        taken = self._answer.get("markers", 0)
        for i in range(self._next, end):
            seconds, beat = markers[i]
            try:
                liveapi.add_warp_marker(self._clip, seconds, beat)
                taken += 1
            except Exception as e:
                liveapi.log(self._c, "Live refused warp marker %d (%r s, beat %r): %r" % (i + 1, seconds, beat, e))
        self._answer["markers"] = taken
        self._next = end
        if self._next >= len(markers):
            self._stage = self._finish
        return None

    def _finish(self):
        req = self._req
        if req.warped and self._region is not None:
            try:
                liveapi.set_clip_region(self._clip, *self._region)
            except Exception as e:
                liveapi.log(self._c, "couldn't set the clip's start and end: %r" % (e,))
        song = liveapi.song(self._c)
        answer = dict(self._answer)
        answer["ok"] = True
        answer["markers"] = answer.get("markers", 0)
        answer["total"] = len(req.markers)
        answer["signature"] = _signature_text(liveapi.signature(song))
        if req.warped:
            answer["signature_asked"] = _signature_text(req.meter())
        return answer
