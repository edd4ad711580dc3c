"""Every call this script makes into Live's Python API, and nothing else.

Live's objects may only be touched on Live's main thread, which is where Live calls
the control surface (update_display and friends), so everything here runs there.
Tests put a fake `Live` module and a fake c_instance in place of Live's; keeping the
calls in one module keeps that fake exactly as large as what the script uses.
"""
import Live

ARRANGER = "Arranger"


def song(c_instance):
    return c_instance.song()


def log(c_instance, text):
    c_instance.log_message("Tactora: " + text)


def map_mode_absolute():
    return Live.MidiMap.MapMode.absolute


def can_load_audio_files():
    """Audio clips from a file path exist since Live 12.0.5, warp markers since 11.0.5."""
    return (hasattr(Live.Track.Track, "create_audio_clip")
            and hasattr(Live.ClipSlot.ClipSlot, "create_audio_clip")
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


def insert_point(the_song):
    """Where the user last clicked in the Arrangement while Live was stopped, in beats."""
    return float(the_song.current_song_time)


def bars_and_beats_at_insert_point(the_song):
    """Live's own reading of the insert point: (bar, beat, sixteenth, tick), 1-based,
    counted with every time signature change of the set."""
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


def clip_in_arrangement(track, path, position):
    clip = track.create_audio_clip(path, position)
    if clip is None:
        for c in track.arrangement_clips:
            if abs(c.start_time - position) < 1e-6:
                clip = c
    return clip


def clip_in_session(track, index, path):
    slot = track.clip_slots[index]
    slot.create_audio_clip(path)
    return slot.clip


def prepare_clip(clip, name, warped, warp_mode):
    clip.name = name
    clip.looping = False
    clip.warping = warped
    if warped:
        clip.warp_mode = warp_mode


def set_clip_signature(clip, numerator, denominator):
    clip.signature_numerator = numerator
    clip.signature_denominator = denominator


def warp_marker_beats(clip):
    return [float(m.beat_time) for m in clip.warp_markers]


def remove_warp_marker(clip, beat):
    clip.remove_warp_marker(beat)


def add_warp_marker(clip, seconds, beat):
    clip.add_warp_marker(Live.Clip.WarpMarker(sample_time=seconds, beat_time=beat))


def set_clip_region(clip, start, end):
    """Start and end markers in clip beats; Live wants start below end at every moment."""
    if start >= clip.end_marker:
        clip.end_marker = end
        clip.start_marker = start
    else:
        clip.start_marker = start
        clip.end_marker = end
