"""A "zovo" request carried out in Live, a bounded piece per update_display tick.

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
- Bar lines come from the set's time signatures as its saved file holds them (see
  setfile.py). For a set never saved, or saved with other signatures than Live now has,
  they come from the set's signature, checked against Live's own reading of the point.

How the clip is made, in this order, because Live does not do everything at once:
- In the Arrangement the clip is first made in a free Session slot of its track, set
  up there, copied into the Arrangement and the Session one deleted: Live gives a warped
  Arrangement clip its length only when it is made, and a copy of a Session clip gets
  the length of that clip.
- Warping is switched, then the job waits until Live holds it (Live applies it on a
  later tick, and switching it on brings markers of Live's own); only then the warp
  mode, Live's own markers out of the way, the markers sent, and the start and end
  (whose unit, beats or seconds, depends on warping).
- Live's own first marker may be one it won't remove. It is moved onto the line the
  sent markers draw; when it can't be moved either, every beat of the clip is moved by
  the one amount that puts the sent markers' line through it. The song hears no
  difference: the clip's start and end move with them, and the 1 stays where it goes.

When the answer carries what:
- `refused` "playing" (nothing touched) while Live plays: the insert point is then the
  playhead, not the user's click.
- `refused` "meter_changes" (nothing touched) in the Arrangement when the set's
  signatures aren't known from its file, Live's reading of the point disagrees with the
  set's signature, and the point is not exactly on a bar line.
- `signature_was` only when `set_signature` asked for a meter the set didn't have, so
  the script changed it; `signature` is always the set's meter after the send, and
  `signature_asked` the clip's own meter ("m/4"), for a warped clip.
- Everything after placing is read back from Live: `markers` counts the markers sent
  that the clip holds, `total` how many were sent, `one_bar` is the bar the 1 really
  sits on. `differs` lists what Live holds other than asked: "warping", "warp_mode",
  "markers" (missing, or markers of Live's own off the line of those sent), "start",
  "end", "position". `held` gives what Live holds (warping, warp mode, start, end,
  and in the Arrangement the clip's position and the beat of its 1) for a person who
  checks by hand. A marker or setting Live refuses is written to Live's Log.txt.
"""
import bisect
import time

from . import liveapi
from . import placing
from . import wire

WARP_WAIT_SECONDS = 5.0
METER_WAIT_SECONDS = 30.0
# Items between two looks at the clock.
SLICE = 64


def _signature_text(pair):
    return "%d/%d" % pair


class WarpLine(object):
    """The beat the sent markers give any time in the file: straight between markers,
    and on past the first and the last along their segments."""

    def __init__(self, markers):
        self.times, self.beats = markers.times, markers.beats

    def beat_at(self, t):
        times, beats = self.times, self.beats
        i = bisect.bisect_right(times, t)
        i = min(max(i, 1), len(times) - 1)
        t0, t1, b0, b1 = times[i - 1], times[i], beats[i - 1], beats[i]
        return b0 + (t - t0) * (b1 - b0) / (t1 - t0)


class ZovoJob(object):
    """One request's work. step() does a bounded part of it and returns the answer
    once there is one."""

    def __init__(self, c_instance, request, meters=None):
        self._c = c_instance
        self._req = request
        self._meter_source = meters
        self._answer = {}
        self._differs = []
        self._song = None
        self._track = None
        self._slot = None
        self._added_scene = None
        self._clip = None
        self._arrangement = False
        self._at = None
        self._planned_one = None
        self._meters = None
        self._started = 0.0
        self._maker = liveapi.MarkerMaker()
        self._line = WarpLine(request.markers) if request.warped else None
        self._shift = 0.0
        self._items = []
        self._next = 0
        self._stage = self._begin
        self._deadline = 0.0

    def step(self, deadline):
        """Works until the job ends or the time.monotonic() deadline passes. Returns the
        answer when the job has ended, else None. Never raises."""
        self._deadline = deadline
        try:
            while self._stage is not None:
                answer = self._stage()
                if answer is not None:
                    self._stage = None
                    return answer
                if self._late():
                    return None
        except Exception as e:  # Live raises RuntimeError and friends on refusals
            self._stage = None
            self._log("zovo failed: %r" % (e,))
            self._tidy()
            return dict(wire.failure("Live refused: %s" % (e,)), markers=0, total=len(self._req.markers))
        return None

    def _log(self, text):
        try:
            liveapi.log(self._c, text)
        except Exception:
            pass

    def _late(self):
        return time.monotonic() >= self._deadline

    def _refuse(self, why, text):
        return {"ok": False, "refused": why, "error": text, "markers": 0, "total": len(self._req.markers)}

    # Before anything is touched.

    def _begin(self):
        if not liveapi.can_load_audio_files():
            return wire.failure("This needs Live 12.0.5 or later: older Live can't load audio from a script")
        self._song = liveapi.song(self._c)
        if liveapi.is_playing(self._song):
            return self._refuse("playing", "Live is playing")
        self._arrangement = liveapi.arrangement_in_front()
        self._started = time.monotonic()
        self._stage = self._await_meters if self._arrangement else self._place
        return None

    def _await_meters(self):
        """The set's signatures from its saved file, read a piece per tick."""
        path = liveapi.set_file(self._song)
        if path and self._meter_source is not None:
            done, meters = self._meter_source.read(path, self._deadline)
            if not done:
                if time.monotonic() - self._started < METER_WAIT_SECONDS:
                    return None
                self._log("the saved set took too long to read; its time signatures are not known")
            self._meters = self._checked(meters)
        self._stage = self._place
        return None

    def _checked(self, meters):
        """The saved signatures, when they agree with what Live has now."""
        if meters is None:
            return None
        live = liveapi.signature(self._song)
        if live in (meters.at(0.0), meters.at(liveapi.insert_point(self._song))):
            return meters
        self._log("the saved set has other time signatures than Live has now; save the set")
        return None

    def _place(self):
        req, song = self._req, self._song
        numerator, denominator = liveapi.signature(song)
        position = liveapi.insert_point(song)
        meters = self._meters
        if self._arrangement and meters is None:
            reading = liveapi.bars_and_beats_at_insert_point(song)
            if placing.clicked_bar(position, numerator, denominator, reading) is None:
                return self._refuse("meter_changes", "The set changes meter here")

        if req.set_signature is not None and req.set_signature != (numerator, denominator):
            liveapi.set_signature(song, *req.set_signature)
            self._answer["signature_was"] = _signature_text((numerator, denominator))
            numerator, denominator = req.set_signature
            # The file no longer says what the set is.
            meters = self._meters = None

        scene = 0 if self._arrangement else liveapi.selected_scene_index(song)
        bar_line, bar_number = 0.0, 1
        bar = placing.bar_length(numerator, denominator)
        if self._arrangement:
            reading = liveapi.bars_and_beats_at_insert_point(song)
            found = placing.clicked_bar(position, numerator, denominator, reading, meters)
            bar_line, bar_number = found if found is not None else (position, reading[0])
            if meters is not None:
                bar = placing.bar_length(*meters.at(bar_line))

        self._track = self._choose_track(song, bar_line, scene)

        start_marker = None
        if self._arrangement:
            if req.warped:
                at, start_marker, one_bar = placing.warped_place(
                    bar_line, bar_number, bar, req.start_beat, req.bar_beat, req.clip_on_one, meters)
            else:
                first_word = req.first_sound * liveapi.tempo(song) / 60.0
                at, one_bar = placing.unwarped_place(bar_line, bar_number, bar, first_word, req.speech_on_bar, meters)
            if at > placing.LAST_BEAT:
                return wire.failure("The clip would start after the end of Live's Arrangement")
            self._at = at
            if one_bar is not None:
                one_at = at - start_marker if req.warped else at + first_word
                self._planned_one = (one_at, one_bar, bar)
            self._answer["where"] = "arrangement"
            # Made in the Session first: see the module's notes.
            self._slot = liveapi.free_slot(self._track, liveapi.selected_scene_index(song))
            if self._slot is None:
                self._slot = self._added_scene = liveapi.add_scene(song)
        else:
            if req.warped:
                start_marker = max(req.start_beat, 0.0) if req.clip_on_one else req.start_beat
            self._slot = scene
            self._answer["where"] = "session"
        self._clip = liveapi.clip_in_slot(self._track, self._slot, req.path)
        if self._clip is None:
            self._tidy()
            return wire.failure("Live made no clip of the audio file")

        liveapi.prepare_clip(self._clip, req.name, req.warped, req.warp_mode)
        self._region = (start_marker, req.end_beat)
        self._started = time.monotonic()
        self._stage = self._await_warping
        return None

    def _choose_track(self, song, bar_line, scene):
        selected = liveapi.selected_track(song)
        if self._req.to_selected:
            kind = liveapi.track_kind(song, selected)
            if kind != "audio":
                why = kind
            elif liveapi.is_frozen(selected):
                why = "frozen"
            elif (liveapi.has_clip_from(selected, bar_line) if self._arrangement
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

    # The clip, once Live holds its warp switch.

    def _await_warping(self):
        req = self._req
        if not liveapi.warping_holds(self._clip, req.warped):
            if time.monotonic() - self._started < WARP_WAIT_SECONDS:
                # Live applies it between ticks: nothing more this tick.
                self._deadline = 0.0
                return None
            self._log("Live didn't switch warping %s" % ("on" if req.warped else "off"))
        if not req.warped:
            self._stage = self._unwarped_region
            return None
        if not liveapi.set_warp_mode(self._clip, req.warp_mode):
            self._log("Live has no warp mode %d for this clip" % req.warp_mode)
        liveapi.set_clip_signature(self._clip, *req.meter())
        self._items = list(liveapi.warp_markers(self._clip))
        self._stage = self._clear_markers
        return None

    def _clear_markers(self):
        # Live's own guesses go first, so they can't clash with the markers sent.
        while self._items:
            _seconds, beat = liveapi.marker_times(self._items.pop())
            try:
                liveapi.remove_warp_marker(self._clip, beat)
            except Exception as e:
                self._log("Live kept its warp marker at beat %r: %r" % (beat, e))
            if self._late():
                return None
        self._items = [liveapi.marker_times(m) for m in liveapi.warp_markers(self._clip)]
        self._stage = self._settle_leftovers
        return None

    def _on_line(self, seconds, beat):
        return abs(beat - self._shift - self._line.beat_at(seconds)) <= liveapi.BEAT_TOLERANCE

    def _settle_leftovers(self):
        """Live's markers that stayed go onto the sent markers' line; one that can't be
        moved moves the line instead."""
        stuck = []
        for seconds, beat in self._items:
            target = self._line.beat_at(seconds)
            if abs(beat - target) <= liveapi.BEAT_TOLERANCE:
                continue
            try:
                liveapi.move_warp_marker(self._clip, beat, target - beat)
            except Exception as e:
                self._log("Live won't move its warp marker at beat %r: %r" % (beat, e))
                stuck.append((seconds, beat))
        if stuck:
            seconds, beat = stuck[0]
            self._shift = beat - self._line.beat_at(seconds)
            self._log("every clip beat moves by %r to meet Live's own warp marker" % (self._shift,))
        self._leftovers = [liveapi.marker_times(m) for m in liveapi.warp_markers(self._clip)]
        self._next = 0
        self._stage = self._add_markers
        return None

    def _add_markers(self):
        markers, shift = self._req.markers, self._shift
        held = self._leftovers
        while self._next < len(markers):
            for _ in range(SLICE):
                if self._next >= len(markers):
                    break
                seconds, beat = markers[self._next]
                self._next += 1
                beat += shift
                if held and any(abs(b - beat) <= liveapi.BEAT_TOLERANCE and abs(s - seconds) <= liveapi.SECOND_TOLERANCE
                                for s, b in held):
                    continue
                try:
                    liveapi.add_warp_marker(self._clip, self._maker.make(seconds, beat))
                except Exception as e:
                    self._log("Live refused warp marker %d (%r s, beat %r): %r" % (self._next, seconds, beat, e))
            if self._late():
                return None
        self._stage = self._warped_region
        return None

    def _warped_region(self):
        start, end = self._region
        if not liveapi.set_region(self._clip, start + self._shift, end + self._shift):
            self._log("Live keeps another start or end than asked")
        self._stage = self._to_arrangement
        return None

    def _unwarped_region(self):
        # Unwarping may leave the warped end's number, now read as seconds: the clip then
        # runs past its file. Its start and end are the file's.
        seconds = liveapi.file_seconds(self._clip)
        if seconds is not None and seconds > 0:
            self._region = (0.0, seconds)
            state = liveapi.clip_state(self._clip)
            if not (abs(state["loop_start"]) <= liveapi.SECOND_TOLERANCE
                    and abs(state["loop_end"] - seconds) <= liveapi.SECOND_TOLERANCE):
                liveapi.set_region(self._clip, 0.0, seconds)
        else:
            self._region = None
        self._stage = self._to_arrangement
        return None

    def _to_arrangement(self):
        if self._arrangement:
            session = self._clip
            self._clip = liveapi.copy_to_arrangement(self._track, session, self._at)
            self._tidy()
            if self._clip is None:
                return wire.failure("Live made no Arrangement clip of the audio file")
        self._stage = self._read_back
        return None

    def _tidy(self):
        """The Session clip and scene the Arrangement clip was made in go again."""
        if not self._arrangement or self._slot is None:
            return
        try:
            liveapi.delete_slot_clip(self._track, self._slot)
            if self._added_scene is not None:
                liveapi.delete_scene(self._song, self._added_scene)
        except Exception as e:
            self._log("couldn't tidy the Session slot used on the way: %r" % (e,))
        self._slot = None

    # What Live holds.

    def _read_back(self):
        self._state = liveapi.clip_state(self._clip)
        self._items = liveapi.warp_markers(self._clip) if self._req.warped else []
        self._found = 0
        self._off_line = 0
        self._next = 0
        self._held = 0
        self._stage = self._compare_markers
        return None

    def _compare_markers(self):
        """Walks the sent markers and the clip's side by side, in beat order."""
        sent, held, shift = self._req.markers, self._items, self._shift
        while self._next < len(sent) or self._held < len(held):
            for _ in range(SLICE):
                if self._held >= len(held):
                    self._next = len(sent)
                    break
                hs, hb = liveapi.marker_times(held[self._held])
                if self._next < len(sent):
                    ss, sb = sent[self._next]
                    sb += shift
                    if abs(hb - sb) <= liveapi.BEAT_TOLERANCE:
                        if abs(hs - ss) <= liveapi.SECOND_TOLERANCE:
                            self._found += 1
                        else:
                            self._off_line += 1
                        self._next += 1
                        self._held += 1
                        continue
                    if sb < hb:
                        self._next += 1
                        continue
                if not self._on_line(hs, hb):
                    self._off_line += 1
                self._held += 1
            if self._late():
                return None
        self._stage = self._finish
        return None

    def _finish(self):
        req, state = self._req, self._state
        differs = self._differs
        if state["warping"] != req.warped:
            differs.append("warping")
        if req.warped:
            if state["warp_mode"] != req.warp_mode:
                differs.append("warp_mode")
            if self._found < len(req.markers) or self._off_line:
                differs.append("markers")
        start, end = liveapi.region_of(state)
        if self._region is not None:
            want_start, want_end = self._region
            if req.warped:
                want_start, want_end = want_start + self._shift, want_end + self._shift
            tolerance = liveapi.BEAT_TOLERANCE if req.warped else liveapi.SECOND_TOLERANCE
            if abs(start - want_start) > tolerance:
                differs.append("start")
            # A warped clip's length in the song is its markers' span; an unwarped one's
            # depends on the set's tempo all along it, so only its end marker is checked.
            if abs(end - want_end) > tolerance or (
                    req.warped and "end_time" in state
                    and abs(state["end_time"] - state["start_time"] - (end - start)) > 1e-3):
                differs.append("end")
        shift = self._shift if req.warped else 0.0
        held = {"warping": state["warping"], "warp_mode": state["warp_mode"],
                "start": round(start - shift, 6), "end": round(end - shift, 6)}
        if self._arrangement:
            if abs(state["start_time"] - self._at) > liveapi.BEAT_TOLERANCE:
                differs.append("position")
            held["position"] = round(state["start_time"], 6)
            if self._planned_one is not None:
                self._answer["one_bar"] = self._one_bar(state, start)
                held["one_at"] = round(self._one_at(state, start), 6)

        answer = dict(self._answer)
        answer["ok"] = True
        answer["markers"] = self._found
        answer["total"] = len(req.markers)
        answer["signature"] = _signature_text(liveapi.signature(self._song))
        if req.warped:
            answer["signature_asked"] = _signature_text(req.meter())
        # What Live holds, for a person checking by hand (tools/live-check); the
        # program reads `differs`.
        answer["held"] = held
        if differs:
            answer["differs"] = differs
            self._log("what Live holds differs from what was asked: %s" % ", ".join(differs))
        return answer

    def _one_at(self, state, start):
        """The song beat where the 1 (unwarped: the first word) really plays."""
        if self._req.warped:
            return state["start_time"] + self._shift - start
        return state["start_time"] + (self._req.first_sound - start) * liveapi.tempo(self._song) / 60.0

    def _one_bar(self, state, start):
        """The Live bar where the 1 (unwarped: the first word) really plays."""
        one = self._one_at(state, start)
        if self._meters is not None:
            number = self._meters.bar_number(one)
        else:
            # Without the set's signatures only the bars around the clicked one are known.
            planned_at, planned_bar, bar = self._planned_one
            number = planned_bar + (one - planned_at) / bar
        return int(round(number)) if abs(number - round(number)) <= 1e-6 else round(number, 6)
