"""A fake of Live's Python API: the calls the Tactora script makes, over a small world
of plain objects, with the states the script has to cope with (Live playing, meter
changes, track kinds, frozen tracks, clips in the way, warp markers Live refuses).

Tests import it as `Live` (this folder goes first on sys.path) and build a World; the
script then sees World.song through FakeCInstance.song(). Nothing beyond what the
script uses is modelled: a call the script makes that is missing here fails the tests.
"""
import os


class WarpMarker(object):
    def __init__(self, sample_time=0.0, beat_time=0.0):
        self.sample_time = float(sample_time)
        self.beat_time = float(beat_time)


class _Clip(object):
    """An audio clip. In the Arrangement it starts at start_time; the clip beat at its
    start is start_marker, so clip beat x plays at start_time + x - start_marker."""

    def __init__(self, world, path, start_time=None):
        self._world = world
        self.file_path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.looping = start_time is None
        self.warping = True
        self.warp_mode = 0
        self.signature_numerator = 4
        self.signature_denominator = 4
        # Live's own first guess at the warp, which the script replaces.
        self._markers = [WarpMarker(0.0, 0.0), WarpMarker(2.0, 4.0)]
        self._start_marker = 0.0
        self._end_marker = 8.0
        self.start_time = start_time

    @property
    def warp_markers(self):
        return tuple(self._markers)

    @property
    def start_marker(self):
        return self._start_marker

    @start_marker.setter
    def start_marker(self, value):
        if value >= self._end_marker:
            raise RuntimeError("start marker must lie before the end marker")
        self._start_marker = float(value)

    @property
    def end_marker(self):
        return self._end_marker

    @end_marker.setter
    def end_marker(self, value):
        if value <= self._start_marker:
            raise RuntimeError("end marker must lie after the start marker")
        self._end_marker = float(value)

    @property
    def end_time(self):
        return self.start_time + self._end_marker - self._start_marker

    def add_warp_marker(self, marker):
        if not isinstance(marker, WarpMarker):
            raise TypeError("add_warp_marker takes a Live.Clip.WarpMarker")
        if not self.warping:
            raise RuntimeError("the clip is not warped")
        if self._world.refuse_marker(marker):
            raise RuntimeError("warp marker refused")
        # From the end: markers mostly arrive in order.
        i = len(self._markers)
        while i > 0 and self._markers[i - 1].beat_time >= marker.beat_time:
            i -= 1
        before = self._markers[i - 1] if i > 0 else None
        after = self._markers[i] if i < len(self._markers) else None
        if (after is not None and after.beat_time == marker.beat_time) or \
                (before is not None and before.sample_time >= marker.sample_time) or \
                (after is not None and after.sample_time <= marker.sample_time):
            raise RuntimeError("warp markers must rise in beats and in time")
        self._markers.insert(i, WarpMarker(marker.sample_time, marker.beat_time))
        self._world.changed()

    def remove_warp_marker(self, beat_time):
        for i, m in enumerate(self._markers):
            if m.beat_time == beat_time:
                del self._markers[i]
                self._world.changed()
                return
        raise RuntimeError("no warp marker at that beat")

    def snapshot(self):
        s = {"name": self.name, "file_path": self.file_path, "warping": self.warping,
             "warp_mode": self.warp_mode, "looping": self.looping,
             "signature": "%d/%d" % (self.signature_numerator, self.signature_denominator),
             "start_marker": self._start_marker, "end_marker": self._end_marker,
             "markers": [[m.sample_time, m.beat_time] for m in self._markers]}
        if self.start_time is not None:
            s["start_time"] = self.start_time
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

    def create_audio_clip(self, path, position):
        self._check_can_take(path)
        if not 0 <= position <= 1576800:
            raise RuntimeError("position out of range")
        clip = _Clip(self._world, path, float(position))
        self._arrangement.append(clip)
        self._world.changed()
        return clip

    def add_arrangement_clip(self, start, end):
        """A clip the user already has on the track, for the tests."""
        clip = _Clip(self._world, "/existing.wav", float(start))
        clip._end_marker = float(end - start)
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

    def _section(self):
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
        # Bars restart at every meter change, as in Live.
        bars, t = 1, self.current_song_time
        meters = self._world.meters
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
            return _BeatTime(bars + k, beat + 1, sixteenth + 1, ticks)
        return _BeatTime(bars, 1, 1, 0)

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

    def __init__(self, scenes=8):
        self.scenes = [_Scene() for _ in range(scenes)]
        self.tracks = []
        self.meters = [(0.0, 4, 4)]  # (start beat, numerator, denominator), ascending
        self.main = _Track(self, "Main", "main")
        self.song = _Song(self)
        self.application = _Application()
        self.refuse_marker = lambda marker: False
        self.revision = 0
        self.song.view.selected_scene = self.scenes[0]
        global _application
        _application = self.application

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

    def song(self):
        return self._world.song

    def log_message(self, text):
        self.log.append(text)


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
