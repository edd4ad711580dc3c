"""Where a clip goes on Live's timeline: plain arithmetic on beats, no Live calls.

Beats are Live's beats (quarter notes). A bar of n/d lasts n * 4 / d beats. Clip beats
count from the song's 1, which is the clip's 1.1.1 (unless Live's own marker made the
script move them all by one amount, see zovo.py), so a marker's beat is sent and set as
it is; the audio before the 1 sits at negative clip beats.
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


class Meters(object):
    """The set's time signatures: (start beat, numerator, denominator) in rising order,
    the first at beat 0. A change always begins a bar, and a bar cut short by the next
    change still counts as a bar, as Live counts them."""

    def __init__(self, sections):
        sections = sorted((max(float(s), 0.0), int(n), int(d)) for s, n, d in sections)
        kept = []
        for s, n, d in sections:
            if kept and abs(kept[-1][0] - s) < _EPS:
                kept[-1] = (s, n, d)
            elif not kept or (n, d) != kept[-1][1:]:
                kept.append((s, n, d))
        if not kept or kept[0][0] > _EPS:
            raise ValueError("the first time signature must start at beat 0")
        self.sections = kept
        # The 1-based number of each section's first bar.
        self._first_bars = [1]
        for (s, n, d), (nxt, _n, _d) in zip(kept, kept[1:]):
            bars = (nxt - s) / bar_length(n, d)
            self._first_bars.append(self._first_bars[-1] + int(math.ceil(bars - _EPS)))

    def changes(self):
        return len(self.sections) > 1

    def _section(self, beat):
        at = 0
        for i, (s, _n, _d) in enumerate(self.sections):
            if s <= beat + _EPS:
                at = i
        return at

    def at(self, beat):
        """(numerator, denominator) in force at `beat`."""
        _s, n, d = self.sections[self._section(beat)]
        return n, d

    def bar_at_or_before(self, beat):
        """(beat, 1-based number) of the bar line at or before `beat`."""
        i = self._section(beat)
        s, n, d = self.sections[i]
        bar = bar_length(n, d)
        k = math.floor((beat - s) / bar + _EPS)
        return s + k * bar, self._first_bars[i] + k

    def _next_line(self, line):
        """The bar line after the one at `line`: a bar later, or where the next
        signature begins when that comes first."""
        i = self._section(line)
        _s, n, d = self.sections[i]
        nxt = line + bar_length(n, d)
        if i + 1 < len(self.sections) and self.sections[i + 1][0] < nxt - _EPS:
            return self.sections[i + 1][0]
        return nxt

    def bar_from(self, beat):
        """(beat, number) of the first bar line at or after `beat`."""
        line, number = self.bar_at_or_before(beat)
        if line >= beat - 1e-6:
            return line, number
        return self._next_line(line), number + 1

    def bar_number(self, beat):
        """Live's bar at `beat` as a number: whole on a bar line, else with the part of
        the bar passed (bar 3, half-way: 3.5)."""
        line, number = self.bar_at_or_before(beat)
        if beat - line <= 1e-6:
            return float(number)
        return number + (beat - line) / (self._next_line(line) - line)


def on_bar_line(reading):
    """Live's reading (bar, beat, sixteenth, tick) of a point exactly on a bar line.
    Live counts ticks from 1 where references probed it and from 0 in older
    descriptions: the first tick of the bar is either."""
    _bars, beats, sixteenth, ticks = reading
    return beats == 1 and sixteenth == 1 and ticks in (0, 1)


def clicked_bar(position, numerator, denominator, live_reading, meters=None):
    """The bar line at or before the insert point, as (beat, 1-based bar number), or
    None when the bar can't be told.

    With the set's time signatures known (`meters`, from the set's own file) the bar
    follows from them. Without, it follows from the set's one signature; Live's own
    reading of the point (bar, beat, sixteenth, tick) says whether that holds: when it
    disagrees, an earlier change moved the bar lines, and only a point exactly on one
    of them is still known to be a bar line.
    """
    if meters is not None:
        return meters.bar_at_or_before(position)
    bar = bar_length(numerator, denominator)
    k = math.floor(position / bar + _EPS)
    beat_in_bar = math.floor((position - k * bar) / (4.0 / denominator) + _EPS) + 1
    bars, beats = live_reading[0], live_reading[1]
    if bars == k + 1 and beats == beat_in_bar:
        return k * bar, k + 1
    if on_bar_line(live_reading):
        return position, bars
    return None


def _one_from(meters, bar_line, bar_number, bar, lead):
    """(beat, number) of the first bar line at least `lead` beats after the clicked one."""
    if meters is None:
        whole = whole_bars(lead, bar)
        return bar_line + whole, bar_number + int(round(whole / bar))
    if lead <= _EPS:
        return bar_line, bar_number
    return meters.bar_from(bar_line + lead - 1e-6)


def warped_place(bar_line, bar_number, bar, start_beat, bar_beat, clip_on_one, meters=None):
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
    one, number = _one_from(meters, bar_line, bar_number, bar, max(bar_beat, -start_beat, 0.0))
    return one + start_beat, start_beat, number


def unwarped_place(bar_line, bar_number, bar, first_word_beats, on_bar, meters=None):
    """(clip position, bar of the first word or None) for a clip that keeps its own
    speed: with on_bar the first word lands on the first bar line at or after the
    clicked bar that leaves room for the audio before it; otherwise the clip starts on
    the clicked bar."""
    if not on_bar:
        return bar_line, None
    one, number = _one_from(meters, bar_line, bar_number, bar, first_word_beats)
    return one - first_word_beats, number
