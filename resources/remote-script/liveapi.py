"""Every call this script makes into Live's Python API, and nothing else.

Live's objects may only be touched on Live's main thread, which is where Live calls
the control surface (update_display and friends), so everything here runs there.
Tests put a fake `Live` module and a fake c_instance in place of Live's; keeping the
calls in one module keeps that fake exactly as large as what the script uses.

Where references disagree on what Live does with a call, the call is made so that every
reading gives the asked result, and the result is read back.
"""
import Live

ARRANGER = "Arranger"

# What two readings of one value may differ by and still be the same: Live keeps sample
# times and beats as doubles, but may round a time to whole samples on the way.
BEAT_TOLERANCE = 1e-4
SECOND_TOLERANCE = 1e-4


def song(c_instance):
    return c_instance.song()


def log(c_instance, text):
    c_instance.log_message("Tactora: " + text)


def can_load_audio_files():
    """Audio clips from a file path exist since Live 12.0.5, warp markers since 11.0.5."""
    return (hasattr(Live.ClipSlot.ClipSlot, "create_audio_clip")
            and hasattr(Live.ClipSlot.ClipSlot, "delete_clip")
            and hasattr(Live.Track.Track, "duplicate_clip_to_arrangement")
            and hasattr(Live.Clip.Clip, "add_warp_marker"))


def is_playing(the_song):
    return bool(the_song.is_playing)


def signature(the_song):
    return int(the_song.signature_numerator), int(the_song.signature_denominator)


def set_signature(the_song, numerator, denominator):
    the_song.signature_numerator = numerator
    the_song.signature_denominator = denominator


def tempo(the_song):
    return float(the_song.tempo)


def set_file(the_song):
    """Where the open set was last saved; "" for a set never saved."""
    try:
        path = the_song.file_path
    except (AttributeError, RuntimeError):
        return ""
    return path if isinstance(path, str) else ""


def insert_point(the_song):
    """Where the user last clicked in the Arrangement while Live was stopped, in beats."""
    return float(the_song.current_song_time)


def bars_and_beats_at_insert_point(the_song):
    """Live's own reading of the insert point: (bar, beat, sixteenth, tick)."""
    t = the_song.get_current_beats_song_time()
    return int(t.bars), int(t.beats), int(t.sub_division), int(t.ticks)


def arrangement_in_front():
    return Live.Application.get_application().view.focused_document_view == ARRANGER


def selected_track(the_song):
    return the_song.view.selected_track


def selected_scene_index(the_song):
    chosen = the_song.view.selected_scene
    for i, scene in enumerate(the_song.scenes):
        if scene == chosen:
            return i
    return 0


def track_kind(the_song, track):
    """"audio" for an audio track, "not_audio" for a MIDI or group track, "not_track"
    for a return or the main track (or nothing selected)."""
    if track is None or track == the_song.master_track:
        return "not_track"
    for r in the_song.return_tracks:
        if track == r:
            return "not_track"
    if track.is_foldable or not track.has_audio_input:
        return "not_audio"
    return "audio"


def is_frozen(track):
    return bool(track.is_frozen)


def track_name(track):
    return track.name


def set_track_name(track, name):
    track.name = name


def has_clip_from(track, position):
    """True when an Arrangement clip of the track plays at or after `position`."""
    for clip in track.arrangement_clips:
        if clip.end_time > position + 1e-6:
            return True
    return False


def slot_has_clip(track, index):
    slots = track.clip_slots
    return index < len(slots) and slots[index].has_clip


def new_audio_track(the_song, after):
    """A new audio track right after `after` (when that is one of the set's tracks),
    else at the end."""
    tracks = list(the_song.tracks)
    index = len(tracks)
    for i, t in enumerate(tracks):
        if t == after:
            index = i + 1
            break
    the_song.create_audio_track(index)
    return the_song.tracks[index]


def free_slot(track, preferred):
    """The index of an empty Session slot of the track, `preferred` when it is empty."""
    slots = track.clip_slots
    if preferred < len(slots) and not slots[preferred].has_clip:
        return preferred
    for i, slot in enumerate(slots):
        if not slot.has_clip:
            return i
    return None


def add_scene(the_song):
    """A new last scene; its index."""
    the_song.create_scene(-1)
    return len(the_song.scenes) - 1


def delete_scene(the_song, index):
    the_song.delete_scene(index)


def clip_in_slot(track, index, path):
    slot = track.clip_slots[index]
    clip = slot.create_audio_clip(path)
    return clip if clip is not None else slot.clip


def delete_slot_clip(track, index):
    slot = track.clip_slots[index]
    if slot.has_clip:
        slot.delete_clip()


def copy_to_arrangement(track, clip, position):
    """The clip copied into the track's Arrangement at `position` (in beats), markers,
    start, end and length as they are: Live gives a warped Arrangement clip its length
    only when it is made, and a copy of a Session clip is made as long as that clip."""
    copy = track.duplicate_clip_to_arrangement(clip, position)
    if copy is None:
        for c in track.arrangement_clips:
            if abs(c.start_time - position) < 1e-6:
                copy = c
    return copy


def prepare_clip(clip, name, warped, warp_mode):
    """Name, no loop, the warp switch. The warp mode is set once warping holds (Live
    applies warping later, see warping_holds)."""
    clip.name = name
    clip.looping = False
    clip.warping = warped


def warping_holds(clip, warped):
    return bool(clip.warping) == warped


def set_warp_mode(clip, mode):
    """False when Live has no such mode for the clip (Intro and Lite lack Complex)."""
    modes = getattr(clip, "available_warp_modes", None)
    if modes is not None and mode not in list(modes):
        return False
    clip.warp_mode = mode
    return int(clip.warp_mode) == mode


def set_clip_signature(clip, numerator, denominator):
    clip.signature_numerator = numerator
    clip.signature_denominator = denominator


def file_seconds(clip):
    """The audio file's length in seconds as Live reads it, or None."""
    try:
        length, rate = clip.sample_length, clip.sample_rate
    except (AttributeError, RuntimeError):
        return None
    if length is None or rate is None or length < 0 or rate <= 0:
        return None
    return float(length) / float(rate)


def warp_markers(clip):
    """The markers Live lists, by beat, as Live hands them over: one call however many
    there are; marker_times reads one."""
    return clip.warp_markers


def marker_times(marker):
    """(sample_time in seconds, beat_time) of one of Live's markers."""
    return float(marker.sample_time), float(marker.beat_time)


def remove_warp_marker(clip, beat):
    clip.remove_warp_marker(beat)


def move_warp_marker(clip, beat, distance):
    clip.move_warp_marker(beat, distance)


class MarkerMaker(object):
    """Builds Live.Clip.WarpMarker objects. References agree on the order
    (sample_time, beat_time) and on the names; one says the constructor takes no
    keywords, another used them. Positional goes first; a form that raises, or builds a
    marker whose times read back otherwise, gives way to the other, and the form that
    worked is kept."""

    def __init__(self):
        self._forms = [self._positional, self._keywords]

    @staticmethod
    def _positional(seconds, beat):
        return Live.Clip.WarpMarker(seconds, beat)

    @staticmethod
    def _keywords(seconds, beat):
        return Live.Clip.WarpMarker(sample_time=seconds, beat_time=beat)

    def make(self, seconds, beat):
        failure = None
        for form in list(self._forms):
            try:
                marker = form(seconds, beat)
                if (abs(float(marker.sample_time) - seconds) <= SECOND_TOLERANCE
                        and abs(float(marker.beat_time) - beat) <= BEAT_TOLERANCE):
                    if form is not self._forms[0]:
                        self._forms.remove(form)
                        self._forms.insert(0, form)
                    return marker
                failure = ValueError("WarpMarker%r holds (%r, %r)" % (
                    (seconds, beat), marker.sample_time, marker.beat_time))
            except TypeError as e:
                failure = e
        raise failure


def add_warp_marker(clip, marker):
    clip.add_warp_marker(marker)


def clip_state(clip):
    """What Live holds for the clip's region and place: the markers in force, the loop
    switch, and in the Arrangement where the clip starts and ends."""
    state = {"warping": bool(clip.warping), "warp_mode": int(clip.warp_mode),
             "looping": bool(clip.looping),
             "start_marker": float(clip.start_marker), "end_marker": float(clip.end_marker),
             "loop_start": float(clip.loop_start), "loop_end": float(clip.loop_end)}
    if clip.is_arrangement_clip:
        state["start_time"] = float(clip.start_time)
        state["end_time"] = float(clip.end_time)
    return state


def region_of(state):
    """(start, end) a clip plays, unlooped: by the published Object Model loop_start and
    loop_end are the clip's start and end while looping is off, and by probes of Live 12
    they are the only values that then count (a write to end_marker reads back without
    moving anything). Both must agree with the markers."""
    return state["loop_start"], state["loop_end"]


def _same(a, b):
    return abs(a - b) <= BEAT_TOLERANCE


def _write_region(clip, first, second, start, end):
    """Sets start and end through the two setters given, in an order that keeps start
    below end at every moment (Live refuses a start at or past the end)."""
    current_end = None
    try:
        current_end = float(clip.loop_end if first == "loop_start" else clip.end_marker)
    except (AttributeError, RuntimeError):
        pass
    order = ((second, end), (first, start)) if current_end is not None and start >= current_end else \
        ((first, start), (second, end))
    for name, value in order:
        try:
            setattr(clip, name, value)
        except RuntimeError:
            pass


def region_holds(clip, start, end):
    state = clip_state(clip)
    held = region_of(state)
    return (_same(held[0], start) and _same(held[1], end)
            and _same(state["start_marker"], start) and _same(state["end_marker"], end))


def set_region(clip, start, end):
    """Start and end of an unlooped clip, in clip beats (seconds when it isn't warped).

    The published Object Model says start_marker and end_marker can be set whatever the
    loop state, and loop_start/loop_end are the clip's start and end while it doesn't
    loop. Probes of Live 12 found the marker setters ignored (or inert) while looping is
    off, leaving loop_start/loop_end; other scripts switch looping on, set, and switch it
    off. Both setters go first with looping off, which every reading honours; only when
    the read-back differs is the looping detour taken. True when the clip holds the
    region."""
    clip.looping = False
    _write_region(clip, "loop_start", "loop_end", start, end)
    _write_region(clip, "start_marker", "end_marker", start, end)
    if region_holds(clip, start, end):
        return True
    try:
        clip.looping = True
    except RuntimeError:  # "Only Warped Audio Clips or MIDI Clip can be looped"
        return False
    _write_region(clip, "loop_start", "loop_end", start, end)
    _write_region(clip, "start_marker", "end_marker", start, end)
    clip.looping = False
    return region_holds(clip, start, end)
