"""Where a clip goes on Live's timeline: plain arithmetic on beats, no Live calls.

Beats are Live's beats (quarter notes). A bar of n/d lasts n * 4 / d beats. Clip beats
count from the song's 1, which is the clip's 1.1.1, so a marker's beat is sent and set
as it is; the audio before the 1 sits at negative clip beats.
"""
import math

# Live's Arrangement ends at this beat.
LAST_BEAT = 1576800.0

_EPS = 1e-9


def bar_length(numerator, denominator):
    return numerator * 4.0 / denominator


def whole_bars(beats, bar):
    """The fewest whole bars that hold `beats`, in beats (0 for nothing)."""
    if beats <= _EPS:
        return 0.0
    return math.ceil(beats / bar - _EPS) * bar


def clicked_bar(position, numerator, denominator, live_reading):
    """The bar line at or before the insert point, as (beat, 1-based bar number), or
    None when the set changes meter before it and the point is not on a bar line.

    Without meter changes the bar follows from the set's one time signature. Live's own
    reading of the point (bar, beat, sixteenth, tick) says whether that holds: when it
    disagrees, an earlier change moved the bar lines, and only a point exactly on one
    of them (beat 1, sixteenth 1, tick 0) is still known to be a bar line.
    """
    bar = bar_length(numerator, denominator)
    k = math.floor(position / bar + _EPS)
    beat_in_bar = math.floor((position - k * bar) / (4.0 / denominator) + _EPS) + 1
    bars, beats, sixteenth, ticks = live_reading
    if bars == k + 1 and beats == beat_in_bar:
        return k * bar, k + 1
    if beats == 1 and sixteenth == 1 and ticks == 0:
        return position, bars
    return None


def warped_place(bar_line, bar_number, bar, start_beat, bar_beat, clip_on_one):
    """(clip position, start marker, bar of the 1) for a warped clip in the Arrangement.

    With clip_on_one the clip starts on the 1 (the audio before it hidden) and the 1
    lands on the clicked bar. Otherwise the clip starts where the audio starts, and the
    1 lands on the first bar line that leaves room for the lead-in: `bar_beat` (the
    program's lead-in in whole bars of the song's meter) and the audio actually before
    the 1 (-start_beat), rounded up to whole bars of the set's meter. The lead-in bars
    thus begin on the clicked bar and the 1 is on a bar line either way.
    """
    if clip_on_one:
        start_marker = max(start_beat, 0.0)
        return bar_line + start_marker, start_marker, bar_number
    lead = whole_bars(max(bar_beat, -start_beat, 0.0), bar)
    return bar_line + lead + start_beat, start_beat, bar_number + int(round(lead / bar))


def unwarped_place(bar_line, bar_number, bar, first_word_beats, on_bar):
    """(clip position, bar of the first word or None) for a clip that keeps its own
    speed: with on_bar the first word lands on the first bar line at or after the
    clicked bar that leaves room for the audio before it; otherwise the clip starts on
    the clicked bar."""
    if not on_bar:
        return bar_line, None
    lead = whole_bars(first_word_beats, bar)
    return bar_line + lead - first_word_beats, bar_number + int(round(lead / bar))
