"""The time signatures of the open Live Set, read from the set's own saved file.

Live's reading of the insert point as bar.beat counts with the set's global signature
(its docstring: "using a BeatTime class with the current global set signature"), so it
can't show where the signature changes. The set's file (Song.file_path, gzipped XML)
holds every change: the main track's Mixer has a TimeSignature whose AutomationTarget
Id names an automation envelope of EnumEvents (Time in beats, Value the signature; the
first event, at a time far before 0, is the meter the set starts in).

A Value is (numerator - 1) + 99 * log2(denominator): Live's numerators run from 1 to 99,
and 4/4 is 201 (Live's own Live 12 set template). Only /1 to /16 are taken.

A set can be tens of megabytes, so the file is inflated and searched a bounded piece at
a time; only the main track's part is kept. What is read is the set as last saved: the
caller checks it against Live's own signature.
"""
import os
import re
import time
import zlib

from . import placing

READ_BYTES = 65536           # compressed bytes read per round
INFLATE_BYTES = 1048576      # at most this much inflated per round
MAX_FILE_BYTES = 1 << 30
MAX_TRACK_BYTES = 16 << 20   # a main track larger than this isn't searched

_OPENINGS = (b"<MainTrack", b"<MasterTrack")
_ATTRIBUTE = re.compile(rb'(\w+)="([^"]*)"')
_EVENT = re.compile(rb"<EnumEvent\b([^>]*)>")


def signature_of(value):
    """(numerator, denominator) of a stored signature value, or None."""
    if not 0 <= value < 5 * 99:
        return None
    return value % 99 + 1, 2 ** (value // 99)


def _attributes(text):
    return {k.decode("ascii"): v.decode("utf-8", "replace") for k, v in _ATTRIBUTE.findall(text)}


def _between(text, start, opening, closing):
    """The text from `opening` at or after `start` up to its `closing`, or None."""
    at = text.find(opening, start)
    if at < 0:
        return None, -1
    end = text.find(closing, at)
    if end < 0:
        return None, -1
    return text[at:end], end


def meters_in_main_track(track):
    """placing.Meters from the main track's XML, or None when it says nothing usable."""
    target, manual = None, None
    at = 0
    while target is None:
        section, at = _between(track, at, b"<TimeSignature>", b"</TimeSignature>")
        if section is None:
            return None
        # A clip's signature holds <TimeSignatures>; the Mixer's holds an automation target.
        if b"<TimeSignatures>" in section:
            continue
        found = re.search(rb'<AutomationTarget Id="(\d+)"', section)
        value = re.search(rb'<Manual Value="(\d+)"', section)
        if found:
            target = found.group(1)
            manual = int(value.group(1)) if value else None
    events = []
    pointee = track.find(b'<PointeeId Value="' + target + b'"')
    if pointee >= 0:
        envelope_end = track.find(b"</AutomationEnvelope>", pointee)
        if envelope_end > pointee:
            for raw in _EVENT.findall(track, pointee, envelope_end):
                a = _attributes(raw)
                try:
                    events.append((float(a["Time"]), int(a["Value"])))
                except (KeyError, ValueError):
                    return None
    if not events and manual is not None:
        events = [(0.0, manual)]
    sections = []
    for t, v in sorted(events):
        signature = signature_of(v)
        if signature is None:
            return None
        sections.append((max(t, 0.0), signature[0], signature[1]))
    if not sections:
        return None
    try:
        return placing.Meters(sections)
    except ValueError:
        return None


class SetMeterReader(object):
    """Reads one saved set a bounded piece per step(); `meters` is the result (None when
    the file doesn't say) once `done`."""

    def __init__(self, path):
        self.path = path
        self.key = file_key(path)
        self.done = False
        self.meters = None
        self._file = None
        self._inflate = zlib.decompressobj(16 + zlib.MAX_WBITS)
        self._pending = b""
        self._carry = b""
        self._closing = None
        self._track = None
        if self.key is None or self.key[1] > MAX_FILE_BYTES:
            self.done = True

    def step(self, deadline):
        """Works until done or the time.monotonic() deadline; True once done. Never raises."""
        try:
            while not self.done:
                self._round()
                if time.monotonic() >= deadline:
                    break
        except (OSError, zlib.error, EOFError):
            self._finish(None)
        return self.done

    def close(self):
        if self._file is not None:
            self._file.close()
            self._file = None

    def _finish(self, meters):
        self.meters = meters
        self.done = True
        self.close()

    def _round(self):
        if self._file is None:
            self._file = open(self.path, "rb")
        data = self._pending
        if not data:
            data = self._file.read(READ_BYTES)
            if not data:
                return self._finish(None)
        text = self._inflate.decompress(data, INFLATE_BYTES)
        self._pending = self._inflate.unconsumed_tail
        self._search(text)

    def _search(self, text):
        if self._track is None:
            text = self._carry + text
            for opening in _OPENINGS:
                at = text.find(opening)
                if at >= 0 and text[at + len(opening):at + len(opening) + 1] in (b" ", b">"):
                    self._track = bytearray()
                    self._closing = b"</" + opening[1:] + b">"
                    text = text[at:]
                    break
            else:
                self._carry = text[-16:]
                return
        # Only the new text is searched (with room for a closing tag cut in two).
        start = max(0, len(self._track) - len(self._closing))
        self._track += text
        end = self._track.find(self._closing, start)
        if end >= 0:
            return self._finish(meters_in_main_track(bytes(self._track[:end])))
        if len(self._track) > MAX_TRACK_BYTES:
            self._finish(None)


def file_key(path):
    """What tells one saved state of the file from another, or None for no file."""
    try:
        info = os.stat(path)
    except (OSError, ValueError, TypeError):
        return None
    return info.st_mtime_ns, info.st_size
