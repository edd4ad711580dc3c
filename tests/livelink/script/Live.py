"""A fake of Live's Python API: the calls the Tactora script makes, over a small world
of plain objects, with the states the script has to cope with (Live playing, meter
changes, track kinds, frozen tracks, clips in the way, warp markers Live refuses).

Without quirks it is Live as its published Object Model describes it
(https://docs.cycling74.com/apiref/lom/clip/ and the pages beside it: start and end
markers "independent of the loop state", loop_start/loop_end "for unlooped clips: clip
start/end"). World(quirks=...) switches on behaviours that public projects found by
probing Live 12; QUIRKS names each with its source. The script's tests run with each
quirk alone and with all of them at once.

Tests import it as `Live` (this folder goes first on sys.path) and build a World; the
script then sees World.song through FakeCInstance.song(). Nothing beyond what the
script uses is modelled: a call the script makes that is missing here fails the tests.
"""
import os
import wave

QUIRKS = {
    # PhotonicVelocity/LiveAPI, reference_old/tracks/Clip.md (probed on Live 12):
    # start_marker "When loop is OFF: setter is silently ignored - the API value does not
    # change. Use loop_start to control the start bound in this state."
    "start_marker_ignored_unlooped": "start_marker does nothing while looping is off",
    # The same page, end_marker: "When loop is OFF: ... The setter is accepted (value
    # changes on readback) but the UI handle does not move, and the API value is
    # overwritten when looping is toggled back on. Use loop_end".
    "end_marker_inert_unlooped": "end_marker reads back but moves nothing while looping is off",
    # The same page, looping: "Toggle ON -> OFF (arrangement): ... if the timeline is
    # shorter than the marker span, the end marker is clamped ... The clip never grows".
    "loop_off_clamps_end": "switching looping off clamps an Arrangement clip's end to its length",
    # adamjmurray/producer-pal, notes on arrangement operations: "Setting start_marker or
    # end_marker on unlooped arrangement clips is unreliable. The workaround: Enable
    # looping ... Set all markers ... Disable looping"; "When looping is disabled on a
    # warped arrangement clip, loop_end reverts to its default."
    "arrangement_unlooped_writes_ignored": "an unlooped Arrangement clip ignores writes to its start and end",
    # adamjmurray/producer-pal, notes on arrangement operations: "Arrangement clip end_time
    # cannot be changed after creation by any means for warped clips"; "Setting
    # start_marker or end_marker on unlooped arrangement clips is unreliable".
    "arrangement_length_fixed": "a warped Arrangement clip never grows on the timeline",
    # PhotonicVelocity/LiveAPI, reference_old/tracks/Clip.md, warping: "Setting this
    # property is internally deferred by Live ... Introduce a tick delay between the set
    # and any dependent operation."
    "warping_deferred": "setting warping takes effect on a later tick",
    # BenCurrie42/hackathon_2026, CLAUDE.md (probed on Live 12.4.6): long files come in
    # unwarped; "Turning Warp on for a long stem warps it at Live's own tempo guess";
    # "Auto-Warp still moves each clip's start to its guessed first beat".
    "fresh_clip_unwarped": "a new clip is unwarped; Warp on brings Live's own tempo guess",
    # BenCurrie42/hackathon_2026, CLAUDE.md: "Unwarping keeps the warped end marker's
    # number, now read as seconds, so the clip ran 30 s past its file."
    "unwarp_keeps_end_number": "switching warp off keeps the end marker's number, now seconds",
    # slegroux/sideman, remote_script/AbletonLOM/handlers.py: "a fresh clip carries a
    # shadow marker Live refuses to touch"; PhotonicVelocity/LiveAPI reference_old/tracks/
    # Clip.md, add_warp_marker raises when "a marker already exists at the same beat_time
    # with a different sample_time".
    "leftover_marker": "Live's own first marker can't be removed and blocks one at its beat",
    # BenCurrie42/hackathon_2026, CLAUDE.md: Live's guess "lives in a 'shadow' marker,
    # which move_warp_marker refuses ('The shadow marker can't be moved')".
    "leftover_immovable": "Live's own first marker can't be moved either",
    # PhotonicVelocity/LiveAPI, reference_old/tracks/Clip.md, warp_markers: "The last
    # marker in the list is a phantom marker (1/32 beat after the last visible marker)".
    "phantom_marker": "warp_markers ends with a hidden marker 1/32 beat after the last",
    # PhotonicVelocity/LiveAPI, reference_old/tracks/Clip.md, add_warp_marker: raises
    # "Segment length out of range" beyond [5, 999] BPM and "Warp marker sample time is
    # out of range" past the clip's duration.
    "marker_limits": "add_warp_marker refuses segments beyond 5-999 BPM and times past the file",
    # PhotonicVelocity/LiveAPI, reference_old/tracks/Clip.md, add_warp_marker: the
    # constructor is WarpMarker(sample_time, beat_time) and "Does not accept keyword
    # arguments".
    "warp_marker_positional_only": "Live.Clip.WarpMarker takes no keywords",
    # PhotonicVelocity/LiveAPI, stubs/12.0.5/Live/Track.pyi: Track.create_audio_clip
    # returns None (it returns the Clip from Live 12.3 on).
    "create_returns_none": "Track.create_audio_clip returns nothing",
    # Live's own docstring, PhotonicVelocity/LiveAPI stubs/12.3.6/Live/Song.pyi:
    # get_current_beats_song_time uses "a BeatTime class with the current global set
    # signature", so bars after a time-signature change are miscounted.
    "beats_reading_global_signature": "Live's bar.beat reading ignores time-signature changes",
    # PhotonicVelocity/LiveAPI, reference_old/Song.md (probe, Live 12.3.5): BeatTime "All
    # components are 1-based - position 0.0 beats = 1.1.1.1".
    "ticks_one_based": "BeatTime ticks count from 1",
    # Live's docstring, PhotonicVelocity/LiveAPI stubs/12.3.6/Live/Song.pyi: "the global
    # signature numerator of the Song" - read here as the set's first meter wherever the
    # insert point is.
    "signature_global": "the set's signature is its first one, wherever the insert point is",
    # Ableton Live 9 Reference Manual, 9.3.5 (manualshelf.com, live-9-0 reference manual
    # page 131): "Complex Mode is not available in the Intro and Lite Editions";
    # PhotonicVelocity/LiveAPI, warp_mode "Must be one of the values in
    # available_warp_modes". Nothing the script can do about it.
    "complex_unavailable": "Complex and Complex Pro aren't there (Intro, Lite)",
}

# Quirks Live may show that the script can't work around: the answer must say what differs.
REPORTED = {"complex_unavailable": "warp_mode"}

# The file start in beats that Live's tempo guess gives, and the guess itself.
GUESSED_FIRST_BEAT = 0.5
GUESSED_TEMPO = 128.0
LAST_BEAT = 1576800.0
_EPS = 1e-9

_world = None


def _quirk(name):
    return _world is not None and name in _world.quirks


class WarpMarker(object):
    def __init__(self, *args, **kw):
        if kw and _quirk("warp_marker_positional_only"):
            raise TypeError("WarpMarker.__init__() takes no keyword arguments")
        values = dict(zip(("sample_time", "beat_time"), args))
        values.update(kw)
        if len(args) > 2 or set(values) - {"sample_time", "beat_time"}:
            raise TypeError("WarpMarker(sample_time, beat_time)")
        self._sample_time = float(values.get("sample_time", 0.0))
        self._beat_time = float(values.get("beat_time", 0.0))

    sample_time = property(lambda self: self._sample_time)
    beat_time = property(lambda self: self._beat_time)


# A marker as the clip keeps it: (sample_time, beat_time, Live's own). Plain tuples, as
# Live keeps its markers out of Python: 70,000 objects would make Python's collector slow.
def _marker(sample_time, beat_time, own=False):
    return (float(sample_time), float(beat_time), own)


class _HeldMarker(object):
    __slots__ = ("sample_time", "beat_time")

    def __init__(self, held):
        self.sample_time, self.beat_time = held[0], held[1]


class _WarpMarkerVector(object):
    """clip.warp_markers: Live's vector, whose items are made as they are read."""

    def __init__(self, held):
        self._held = held

    def __len__(self):
        return len(self._held)

    def __getitem__(self, i):
        if isinstance(i, slice):
            return [_HeldMarker(h) for h in self._held[i]]
        return _HeldMarker(self._held[i])

    def __iter__(self):
        return (_HeldMarker(h) for h in self._held)


class _Clip(object):
    """An audio clip. In the Arrangement it starts at start_time; the clip beat at its
    start is the start marker, so clip beat x plays at start_time + x - start_marker.

    _start and _end are the markers in force; _loop the loop brace; _inert_end what a
    write to end_marker left while looping was off (end_marker_inert_unlooped)."""

    def __init__(self, world, path, start_time=None, fresh=True):
        self._world = world
        self.file_path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.looping = start_time is None
        self.warp_mode = 0
        self.signature_numerator = 4
        self.signature_denominator = 4
        self.start_time = start_time
        self._duration = world.duration(path)
        self._warping = True
        self._markers = []
        self._start, self._end = 0.0, 8.0
        self._loop = [0.0, 8.0]
        self._inert_end = None
        self._extent = None
        if fresh:
            if world.quirk("fresh_clip_unwarped"):
                self._warping = False
                self._start, self._end = 0.0, self._duration
                self._loop = [0.0, self._duration]
            else:
                # Live's own first guess at the warp, which the script replaces.
                self._markers = [_marker(0.0, 0.0, own=True), _marker(2.0, 4.0)]
        if start_time is not None:
            self._extent = self._length_in_song()

    # Markers and loop.

    @property
    def looping(self):
        return self._looping

    @looping.setter
    def looping(self, value):
        value = bool(value)
        was = getattr(self, "_looping", None)
        self._looping = value
        if was is None or was == value:
            return
        self._inert_end = None
        if not value and self.start_time is not None and self._world.quirk("loop_off_clamps_end"):
            if self._extent is not None and self._extent < self._end - self._start:
                self._end = self._start + self._extent
        self._reshape()

    def _ignores_writes(self):
        return (not self._looping and self.start_time is not None
                and self._world.quirk("arrangement_unlooped_writes_ignored"))

    @property
    def start_marker(self):
        return self._start

    @start_marker.setter
    def start_marker(self, value):
        if self._ignores_writes() or (not self._looping and self._world.quirk("start_marker_ignored_unlooped")):
            return
        self._set_start(value)

    @property
    def end_marker(self):
        return self._inert_end if self._inert_end is not None else self._end

    @end_marker.setter
    def end_marker(self, value):
        if self._ignores_writes():
            return
        if not self._looping and self._world.quirk("end_marker_inert_unlooped"):
            self._inert_end = float(value)
            return
        self._set_end(value)

    @property
    def loop_start(self):
        return self._loop[0] if self._looping else self._start

    @loop_start.setter
    def loop_start(self, value):
        if self._ignores_writes():
            return
        if not self._looping:
            return self._set_start(value)
        if value >= self._loop[1]:
            raise RuntimeError("LoopStart behind LoopEnd")
        self._loop[0] = float(value)

    @property
    def loop_end(self):
        return self._loop[1] if self._looping else self._end

    @loop_end.setter
    def loop_end(self, value):
        if self._ignores_writes():
            return
        if not self._looping:
            return self._set_end(value)
        if value <= self._loop[0]:
            raise RuntimeError("LoopEnd before LoopStart")
        self._loop[1] = float(value)

    def _set_start(self, value):
        if value >= self._end:
            raise RuntimeError("start marker must lie before the end marker")
        self._start = float(value)
        self._reshape()
        self._world.changed()

    def _set_end(self, value):
        if value <= self._start:
            raise RuntimeError("end marker must lie after the start marker")
        self._end = float(value)
        self._reshape()
        self._world.changed()

    def _length_in_song(self):
        span = self._end - self._start
        return span if self._warping else span * self._world.song.tempo / 60.0

    def _reshape(self):
        """An unlooped Arrangement clip is as long as its markers say - unless it is
        warped and Live keeps it from growing (arrangement_length_fixed)."""
        if self.start_time is None or self._looping:
            return
        length = self._length_in_song()
        if self._warping and self._world.quirk("arrangement_length_fixed"):
            length = min(length, self._extent)
        self._extent = length

    @property
    def is_arrangement_clip(self):
        return self.start_time is not None

    @property
    def end_time(self):
        return self.start_time + self._extent

    @property
    def length(self):
        return self._end - self._start

    # Warping.

    @property
    def warping(self):
        return self._warping

    @warping.setter
    def warping(self, value):
        value = bool(value)
        if self._world.quirk("warping_deferred"):
            self._world.later(lambda: self._apply_warping(value))
        else:
            self._apply_warping(value)

    def _apply_warping(self, value):
        if value == self._warping:
            return
        self._warping = value
        if value:
            # Live warps the file at its own guess of the tempo, the start on its guessed
            # first beat.
            beats = self._duration * GUESSED_TEMPO / 60.0
            self._markers = [_marker(0.0, 0.0, own=True), _marker(self._duration, beats)]
            self._start, self._end = GUESSED_FIRST_BEAT, beats
        elif not self._world.quirk("unwarp_keeps_end_number"):
            self._start, self._end = 0.0, self._duration
        self._loop = [self._start, self._end]
        self._inert_end = None
        self._reshape()
        self._world.changed()

    @property
    def available_warp_modes(self):
        if self._world.quirk("complex_unavailable"):
            return (0, 1, 2, 3)
        return (0, 1, 2, 3, 4, 6)

    @property
    def warp_mode(self):
        return self._warp_mode

    @warp_mode.setter
    def warp_mode(self, value):
        if hasattr(self, "_warp_mode") and value not in self.available_warp_modes:
            raise RuntimeError("warp mode %r isn't available" % (value,))
        self._warp_mode = int(value)

    @property
    def sample_rate(self):
        return 44100.0

    @property
    def sample_length(self):
        return int(round(self._duration * 44100.0))

    # Warp markers.

    def _listed(self):
        markers = list(self._markers)
        if self._world.quirk("phantom_marker") and len(markers) >= 2:
            a, b = markers[-2], markers[-1]
            slope = (b[0] - a[0]) / (b[1] - a[1])
            markers.append(_marker(b[0] + slope / 32.0, b[1] + 1.0 / 32.0))
        return markers

    @property
    def warp_markers(self):
        return _WarpMarkerVector(self._listed())

    def _find(self, beat_time):
        for i in range(len(self._markers) - 1, -1, -1):
            if self._markers[i][1] == beat_time:
                return i
        return None

    def add_warp_marker(self, marker):
        if not isinstance(marker, WarpMarker):
            raise TypeError("add_warp_marker takes a Live.Clip.WarpMarker")
        if not self._warping:
            raise RuntimeError("the clip is not warped")
        if self._world.refuse_marker(marker):
            raise RuntimeError("warp marker refused")
        new = _marker(marker.sample_time, marker.beat_time)
        # From the end: markers mostly arrive in order.
        i = len(self._markers)
        while i > 0 and self._markers[i - 1][1] >= new[1]:
            i -= 1
        before = self._markers[i - 1] if i > 0 else None
        after = self._markers[i] if i < len(self._markers) else None
        if after is not None and after[1] == new[1]:
            if after[0] == new[0]:
                return
            raise RuntimeError("Segment length out of range")
        if (before is not None and before[0] >= new[0]) or (after is not None and after[0] <= new[0]):
            raise RuntimeError("warp markers must rise in beats and in time")
        if self._world.quirk("marker_limits"):
            if not 0.0 <= new[0] <= self._duration:
                raise RuntimeError("Warp marker sample time is out of range")
            for a, b in ((before, new), (new, after)):
                if a is not None and b is not None:
                    bpm = (b[1] - a[1]) / (b[0] - a[0]) * 60.0
                    if not 5.0 <= bpm <= 999.0:
                        raise RuntimeError("Segment length out of range")
        self._markers.insert(i, new)
        self._world.changed()

    def _is_phantom(self, beat_time):
        markers = self._listed()
        return len(markers) > len(self._markers) and markers[-1][1] == beat_time

    def remove_warp_marker(self, beat_time):
        i = self._find(beat_time)
        if i is None or (self._markers[i][2] and self._world.quirk("leftover_marker")):
            raise RuntimeError("The specified warp marker doesn't exist")
        del self._markers[i]
        self._world.changed()

    def move_warp_marker(self, beat_time, beat_time_distance):
        if self._is_phantom(beat_time):
            raise RuntimeError("The shadow marker can't be moved.")
        i = self._find(beat_time)
        if i is None:
            raise RuntimeError("The specified warp marker doesn't exist")
        seconds, beat, own = self._markers[i]
        if own and self._world.quirk("leftover_immovable"):
            raise RuntimeError("The shadow marker can't be moved.")
        beat += beat_time_distance
        if (i > 0 and self._markers[i - 1][1] >= beat) or \
                (i + 1 < len(self._markers) and self._markers[i + 1][1] <= beat):
            raise RuntimeError("A warp marker can't pass its neighbours")
        self._markers[i] = _marker(seconds, beat, own)
        self._world.changed()

    def duplicate(self, start_time):
        copy = _Clip(self._world, self.file_path, start_time, fresh=False)
        copy.name = self.name
        copy._warping = self._warping
        copy._warp_mode = self._warp_mode
        copy.signature_numerator = self.signature_numerator
        copy.signature_denominator = self.signature_denominator
        copy._markers = list(self._markers)  # markers never change once made
        copy._start, copy._end = self._start, self._end
        copy._loop = list(self._loop)
        copy._looping = self._looping
        copy._extent = copy._length_in_song()
        return copy

    def snapshot(self):
        s = {"name": self.name, "file_path": self.file_path, "warping": self.warping,
             "warp_mode": self.warp_mode, "looping": self.looping,
             "signature": "%d/%d" % (self.signature_numerator, self.signature_denominator),
             "start_marker": self._start, "end_marker": self._end,
             "markers": [[m[0], m[1]] for m in self._listed()]}
        if self.start_time is not None:
            s["start_time"] = self.start_time
            s["end_time"] = self.end_time
        return s


class _ClipSlot(object):
    def __init__(self, track):
        self._track = track
        self.clip = None

    @property
    def has_clip(self):
        return self.clip is not None

    def create_audio_clip(self, path):
        self._track._check_can_take(path)
        if self.clip is not None:
            raise RuntimeError("the slot holds a clip")
        self.clip = _Clip(self._track._world, path)
        self._track._world.changed()
        return self.clip

    def delete_clip(self):
        if self.clip is None:
            raise RuntimeError("the slot is empty")
        self.clip = None
        self._track._world.changed()


class _Track(object):
    """kind: "audio", "midi", "group", "return" or "main"."""

    def __init__(self, world, name, kind="audio", frozen=False):
        self._world = world
        self.name = name
        self.kind = kind
        self.is_frozen = frozen
        self._arrangement = []
        self._slots = [_ClipSlot(self) for _ in world.scenes]

    @property
    def has_audio_input(self):
        return self.kind == "audio"

    @property
    def is_foldable(self):
        return self.kind == "group"

    @property
    def arrangement_clips(self):
        return tuple(self._arrangement)

    @property
    def clip_slots(self):
        return tuple(self._slots)

    def _check_can_take(self, path):
        if self.kind != "audio":
            raise RuntimeError("not an audio track")
        if self.is_frozen:
            raise RuntimeError("the track is frozen")
        if not os.path.isfile(path):
            raise RuntimeError("can't read the audio file")

    def _place(self, clip):
        if not 0 <= clip.start_time <= LAST_BEAT:
            raise RuntimeError("position out of range")
        self._arrangement.append(clip)
        self._world.changed()

    def create_audio_clip(self, path, position):
        self._check_can_take(path)
        clip = _Clip(self._world, path, float(position))
        self._place(clip)
        return None if self._world.quirk("create_returns_none") else clip

    def duplicate_clip_to_arrangement(self, clip, destination_time):
        if self.kind != "audio" or self.is_frozen:
            raise RuntimeError("the clip doesn't fit this track")
        copy = clip.duplicate(float(destination_time))
        self._place(copy)
        return copy

    def delete_clip(self, clip):
        if clip not in self._arrangement:
            raise RuntimeError("the clip belongs to another track")
        self._arrangement.remove(clip)
        self._world.changed()

    def add_arrangement_clip(self, start, end):
        """A clip the user already has on the track, for the tests."""
        clip = _Clip(self._world, "/existing.wav", float(start))
        clip._start, clip._end = 0.0, float(end - start)
        clip._looping = False
        clip._extent = float(end - start)
        self._arrangement.append(clip)
        return clip

    def snapshot(self):
        return {"name": self.name, "kind": self.kind, "frozen": self.is_frozen,
                "arrangement": [c.snapshot() for c in self._arrangement],
                "session": [s.clip.snapshot() if s.clip else None for s in self._slots]}


class _Scene(object):
    pass


class _BeatTime(object):
    def __init__(self, bars, beats, sub_division, ticks):
        self.bars, self.beats, self.sub_division, self.ticks = bars, beats, sub_division, ticks


class _SongView(object):
    def __init__(self):
        self.selected_track = None
        self.selected_scene = None


class _Song(object):
    def __init__(self, world):
        self._world = world
        self.view = _SongView()
        self.is_playing = False
        self.tempo = 120.0
        self.current_song_time = 0.0

    @property
    def file_path(self):
        return self._world.set_path

    @property
    def tracks(self):
        return tuple(t for t in self._world.tracks if t.kind not in ("return", "main"))

    @property
    def return_tracks(self):
        return tuple(t for t in self._world.tracks if t.kind == "return")

    @property
    def master_track(self):
        return self._world.main

    @property
    def scenes(self):
        return tuple(self._world.scenes)

    def create_scene(self, index):
        scene = _Scene()
        at = len(self._world.scenes) if index == -1 else index
        if not 0 <= at <= len(self._world.scenes):
            raise RuntimeError("scene index out of range")
        self._world.scenes.insert(at, scene)
        for t in self._world.tracks + [self._world.main]:
            t._slots.insert(at, _ClipSlot(t))
        self._world.changed()
        return scene

    def delete_scene(self, index):
        if not 0 <= index < len(self._world.scenes):
            raise RuntimeError("no scene with this index")
        del self._world.scenes[index]
        for t in self._world.tracks + [self._world.main]:
            del t._slots[index]
        self._world.changed()

    def _section(self):
        if self._world.quirk("signature_global"):
            return 0
        at = 0
        for i, (start, _n, _d) in enumerate(self._world.meters):
            if start <= self.current_song_time + 1e-9:
                at = i
        return at

    @property
    def signature_numerator(self):
        return self._world.meters[self._section()][1]

    @signature_numerator.setter
    def signature_numerator(self, value):
        i = self._section()
        start, _n, d = self._world.meters[i]
        self._world.meters[i] = (start, int(value), d)
        self._world.changed()

    @property
    def signature_denominator(self):
        return self._world.meters[self._section()][2]

    @signature_denominator.setter
    def signature_denominator(self, value):
        i = self._section()
        start, n, _d = self._world.meters[i]
        self._world.meters[i] = (start, n, int(value))
        self._world.changed()

    def get_current_beats_song_time(self):
        meters = self._world.meters
        if self._world.quirk("beats_reading_global_signature"):
            meters = meters[:1]
        one = 1 if self._world.quirk("ticks_one_based") else 0
        # Bars restart at every meter change, as in Live.
        bars, t = 1, self.current_song_time
        for i, (start, n, d) in enumerate(meters):
            end = meters[i + 1][0] if i + 1 < len(meters) else None
            bar = n * 4.0 / d
            if end is not None and t >= end - 1e-9:
                whole = int((end - start) / bar + 1e-9)
                bars += whole + (1 if (end - start) - whole * bar > 1e-9 else 0)
                continue
            into = t - start
            k = int(into / bar + 1e-9)
            rest = into - k * bar
            unit = 4.0 / d
            beat = int(rest / unit + 1e-9)
            rest -= beat * unit
            sixteenth = int(rest / 0.25 + 1e-9)
            ticks = int(round((rest - sixteenth * 0.25) / 0.25 * 60))
            return _BeatTime(bars + k, beat + 1, sixteenth + 1, ticks + one)
        return _BeatTime(bars, 1, 1, one)

    def create_audio_track(self, index):
        track = _Track(self._world, "Audio")
        normal = [t for t in self._world.tracks if t.kind not in ("return", "main")]
        if not 0 <= index <= len(normal):
            raise RuntimeError("track index out of range")
        if index < len(normal):
            at = self._world.tracks.index(normal[index])
        else:
            at = self._world.tracks.index(normal[-1]) + 1 if normal else 0
        self._world.tracks.insert(at, track)
        self._world.changed()


class _AppView(object):
    def __init__(self):
        self.focused_document_view = "Arranger"


class _Application(object):
    def __init__(self):
        self.view = _AppView()


class World(object):
    """The whole fake Live: one set, its tracks and scenes, and Live's window."""

    def __init__(self, scenes=8, quirks=()):
        unknown = set(quirks) - set(QUIRKS)
        if unknown:
            raise ValueError("no such quirks: %s" % sorted(unknown))
        self.quirks = frozenset(quirks)
        self.scenes = [_Scene() for _ in range(scenes)]
        self.tracks = []
        self.meters = [(0.0, 4, 4)]  # (start beat, numerator, denominator), ascending
        self.main = _Track(self, "Main", "main")
        self.song = _Song(self)
        self.application = _Application()
        self.refuse_marker = lambda marker: False
        self.revision = 0
        self.set_path = ""
        self.durations = {}
        self._later = []
        self.song.view.selected_scene = self.scenes[0]
        global _application, _world
        _application = self.application
        _world = self

    def quirk(self, name):
        return name in self.quirks

    def duration(self, path):
        """The audio file's length in seconds, as Live reads it: a WAV's own, or what the
        test says, else 30 s."""
        if path in self.durations:
            return self.durations[path]
        try:
            with wave.open(path, "rb") as w:
                return w.getnframes() / float(w.getframerate())
        except (OSError, EOFError, wave.Error):
            return 30.0

    def later(self, work):
        self._later.append(work)

    def advance(self):
        """Live's own work between two update_display calls (what it deferred)."""
        work, self._later = self._later, []
        for w in work:
            w()

    def add_track(self, name, kind="audio", frozen=False):
        track = _Track(self, name, kind, frozen)
        self.tracks.append(track)
        return track

    def changed(self):
        self.revision += 1

    def snapshot(self):
        return {"signature": "%d/%d" % (self.song.signature_numerator, self.song.signature_denominator),
                "meters": [list(m) for m in self.meters],
                "tracks": [t.snapshot() for t in self.tracks]}


class FakeCInstance(object):
    def __init__(self, world):
        self._world = world
        self.log = []
        self.messages = []

    def song(self):
        return self._world.song

    def log_message(self, text):
        self.log.append(text)

    def show_message(self, text):
        self.messages.append(text)

    def instance_identifier(self):
        return 0

    def request_rebuild_midi_map(self):
        pass

    def toggle_lock(self):
        pass


_application = None


class Application(object):
    @staticmethod
    def get_application():
        return _application


class Track(object):
    Track = _Track


class ClipSlot(object):
    ClipSlot = _ClipSlot


class Clip(object):
    Clip = _Clip
    WarpMarker = WarpMarker


class MidiMap(object):
    class MapMode(object):
        absolute = 0
