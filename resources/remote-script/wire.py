"""The wire: one JSON object on one line each way, and what a request may hold.

Any local process can connect, so nothing a request says is trusted: the line is
decoded once, parsed with bounded numbers, and every member is checked before the
request reaches Live. A request that fails a check is answered with `ok` false and a
short `error`, which the program shows after "Live: ".

A line may be 1 MiB of 70,000 warp markers, more than one update_display tick may spend
on it: LineParser and ZovoCheck do their work a bounded piece per call.
"""
import array
import json
import json.decoder
import math
import os
import re
import stat
import time

MAX_LINE = 1048576
MAX_MARKERS = 100000
MAX_NAME = 120
MAX_PATH = 4096
MAX_ERROR = 200
WARP_MODES = (0, 1, 2, 3, 4, 6)
DENOMINATORS = (1, 2, 4, 8, 16)
LAST_BEAT = 1576800.0
MAX_SECONDS = 1e6


class BadRequest(Exception):
    """A request the script won't act on; its text is the answer's `error`."""


def _whole(text):
    # A number of thousands of digits costs more to convert than it is worth.
    if len(text) > 30:
        raise BadRequest("A number in the request is too long")
    return int(text)


def _decimal(text):
    if len(text) > 64:
        raise BadRequest("A number in the request is too long")
    value = float(text)
    if not math.isfinite(value):
        raise BadRequest("A number in the request isn't finite")
    return value


def _constant(name):
    raise BadRequest("A number in the request isn't finite")


_WHITE = re.compile(r"[ \t\n\r]*")
_scan = json.decoder.JSONDecoder(parse_int=_whole, parse_float=_decimal, parse_constant=_constant).scan_once
_scan_string = json.decoder.scanstring
MAX_DEPTH = 64
# Array elements parsed in one piece by the C scanner: at most this many characters.
BULK_CHARS = 32768

_VALUE, _VALUE_OR_CLOSE, _KEY, _KEY_OR_CLOSE, _COLON, _COMMA_OR_CLOSE, _END = range(7)


class LineParser(object):
    """A request line parsed a bounded piece per step(): the structure is walked here,
    one token at a time, while numbers, strings and runs of small array elements (warp
    markers) go through Python's own C scanner with the same bounded-number rules as
    parse_line. What it accepts and refuses is what json.loads would; only the pairs in
    the top-level "markers" come back as tuples, which Python's collector soon stops
    walking (70,000 lists would make each of its passes take milliseconds)."""

    def __init__(self, raw):
        try:
            self._text = bytes(raw).decode("utf-8")
        except UnicodeDecodeError:
            raise BadRequest("The request isn't UTF-8 text")
        self._at = 0
        # [container, key waiting for its value, may take elements in bulk, pairs as tuples]
        self._stack = []
        self._expect = _VALUE
        self.value = None
        self.done = False

    def step(self, deadline):
        """Parses until done or the time.monotonic() deadline; True once done. Raises
        BadRequest for a line that is no JSON object."""
        try:
            while not self.done:
                self._token()
                if time.monotonic() >= deadline:
                    break
        except BadRequest:
            raise
        except (ValueError, StopIteration, RecursionError, IndexError):
            raise BadRequest("The request isn't JSON")
        if self.done and not isinstance(self.value, dict):
            raise BadRequest("The request isn't a JSON object")
        return self.done

    def _token(self):
        text = self._text
        i = _WHITE.match(text, self._at).end()
        expect = self._expect
        if expect == _END:
            if i != len(text):
                raise ValueError("something after the object")
            self.done = True
            return
        c = text[i]
        frame = self._stack[-1] if self._stack else None
        if expect in (_KEY_OR_CLOSE, _VALUE_OR_CLOSE) and c == ("}" if expect == _KEY_OR_CLOSE else "]"):
            self._at = i + 1
            return self._close()
        if expect in (_KEY, _KEY_OR_CLOSE):
            if c != '"':
                raise ValueError("a key must be a string")
            frame[1], self._at = _scan_string(text, i + 1, True)
            self._expect = _COLON
            return
        if expect == _COLON:
            if c != ":":
                raise ValueError("a colon must follow a key")
            self._at = i + 1
            self._expect = _VALUE
            return
        if expect == _COMMA_OR_CLOSE:
            is_object = isinstance(frame[0], dict)
            if c == ",":
                self._at = i + 1
                self._expect = _KEY if is_object else _VALUE
                return
            if c != ("}" if is_object else "]"):
                raise ValueError("a comma or the end must follow")
            self._at = i + 1
            return self._close()
        if c == "{":
            return self._open({}, i, _KEY_OR_CLOSE)
        if c == "[":
            if frame is not None and frame[2] and self._bulk(text, i, frame):
                return
            return self._open([], i, _VALUE_OR_CLOSE)
        value, self._at = _scan(text, i)
        self._attach(value)

    def _open(self, container, i, expect):
        if len(self._stack) >= MAX_DEPTH:
            raise ValueError("nested too deep")
        pairs = (len(self._stack) == 1 and isinstance(container, list)
                 and isinstance(self._stack[0][0], dict) and self._stack[0][1] == "markers")
        self._stack.append([container, None, isinstance(container, list), pairs])
        self._at = i + 1
        self._expect = expect

    def _bulk(self, text, i, frame):
        """Elements from i up to the last "]" within BULK_CHARS, as one piece, when they
        form whole values; else the list is walked element by element from here on."""
        end = text.rfind("]", i, min(len(text), i + BULK_CHARS))
        if end > i:
            piece = "[" + text[i:end + 1] + "]"
            try:
                values, stop = _scan(piece, 0)
                if stop == len(piece):
                    frame[0].extend([tuple(v) if v.__class__ is list else v for v in values] if frame[3] else values)
                    self._at = end + 1
                    self._expect = _COMMA_OR_CLOSE
                    return True
            except (ValueError, StopIteration, RecursionError):
                pass
        frame[2] = False
        return False

    def _close(self):
        container = self._stack.pop()[0]
        self._attach(container)

    def _attach(self, value):
        if not self._stack:
            self.value = value
            self._expect = _END
            return
        frame = self._stack[-1]
        if isinstance(frame[0], dict):
            frame[0][frame[1]] = value
        else:
            frame[0].append(value)
        self._expect = _COMMA_OR_CLOSE


def parse_line(raw):
    """The request object from the bytes before the line feed, at once."""
    parser = LineParser(raw)
    parser.step(float("inf"))
    return parser.value


def encode(answer):
    """One answer line: ASCII JSON (non-ASCII escaped) ending in a line feed."""
    line = json.dumps(answer, ensure_ascii=True, allow_nan=False, separators=(",", ":"))
    return (line + "\n").encode("ascii")


def failure(text):
    return {"ok": False, "error": short(text)}


def short(text):
    """A text fit to travel as `error`: control characters gone, at most MAX_ERROR long."""
    text = clean(text)
    if len(text) > MAX_ERROR:
        text = text[:MAX_ERROR - 1].rstrip() + "\u2026"
    return text or "Something went wrong in Live"


def clean(text):
    """`text` without control characters (C0, DEL, C1 and the Unicode line and paragraph
    separators), line breaks and tabs made spaces, trimmed."""
    out = []
    for ch in str(text):
        code = ord(ch)
        if ch in "\r\n\t":
            out.append(" ")
        elif code < 0x20 or 0x7F <= code <= 0x9F or code in (0x2028, 0x2029):
            continue
        else:
            out.append(ch)
    return "".join(out).strip()


def _number(data, key, low, high, default=None):
    value = data.get(key, default)
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise BadRequest("`%s` must be a number" % key)
    value = float(value)
    if not math.isfinite(value) or value < low or value > high:
        raise BadRequest("`%s` is out of range" % key)
    return value


def _signature(data, key):
    value = data.get(key)
    if value is None:
        return None
    if (not isinstance(value, list) or len(value) != 2
            or any(isinstance(v, bool) or not isinstance(v, int) for v in value)
            or not 1 <= value[0] <= 99 or value[1] not in DENOMINATORS):
        raise BadRequest("`%s` must be [numerator, denominator]" % key)
    return value[0], value[1]


def _marker_list(data):
    value = data.get("markers", [])
    if not isinstance(value, list):
        raise BadRequest("`markers` must be a list")
    if len(value) > MAX_MARKERS:
        raise BadRequest("Too many warp markers (at most %d)" % MAX_MARKERS)
    return value


class Markers(object):
    """The sent markers, (seconds, beat) each, kept in two arrays of doubles: Python's
    collector never walks them, however many there are."""

    def __init__(self):
        self.times = array.array("d")
        self.beats = array.array("d")

    def __len__(self):
        return len(self.times)

    def __getitem__(self, i):
        return self.times[i], self.beats[i]

    def __iter__(self):
        return zip(self.times, self.beats)

    def append(self, marker):
        self.times.append(marker[0])
        self.beats.append(marker[1])


def _check_markers(value, markers, count):
    """Checks and appends up to `count` more of the sent markers; True when all are in.
    Each list read is let go at once: 70,000 of them would make every pass of Python's
    collector long."""
    start = len(markers)
    stop = min(start + count, len(value))
    pairs = value[start:stop]
    value[start:stop] = [None] * (stop - start)
    for pair in pairs:
        if not isinstance(pair, (list, tuple)) or len(pair) != 2:
            raise BadRequest("Each warp marker must be [seconds, beat]")
        t, b = pair
        if (isinstance(t, bool) or isinstance(b, bool) or not isinstance(t, (int, float))
                or not isinstance(b, (int, float))):
            raise BadRequest("Each warp marker must be [seconds, beat]")
        t, b = float(t), float(b)
        if not (math.isfinite(t) and math.isfinite(b)) or abs(t) > MAX_SECONDS or abs(b) > LAST_BEAT:
            raise BadRequest("A warp marker is out of range")
        if markers and (t <= markers[-1][0] or b <= markers[-1][1]):
            raise BadRequest("Warp markers must rise in time and in beats")
        markers.append((t, b))
    return len(markers) == len(value)


def _path(data):
    path = data.get("path")
    if not isinstance(path, str) or not path or len(path) > MAX_PATH or "\0" in path:
        raise BadRequest("`path` must name an audio file")
    if not os.path.isabs(path):
        raise BadRequest("`path` must be absolute")
    try:
        mode = os.stat(path).st_mode
    except OSError:
        raise BadRequest("The audio file isn't there")
    # Live would block on a FIFO or a device: only a regular file is handed over.
    if not stat.S_ISREG(mode):
        raise BadRequest("The audio file isn't a regular file")
    return path


def _name(data, path):
    name = data.get("name")
    name = clean(name) if isinstance(name, str) else ""
    if not name:
        name = clean(os.path.splitext(os.path.basename(path))[0]) or "Tactora"
    if len(name) > MAX_NAME:
        name = name[:MAX_NAME].rstrip()
    return name


class ZovoCheck(object):
    """A "zovo" request checked a bounded piece per step(): everything but the markers
    at once, then the markers a slice at a time."""

    SLICE = 2048

    def __init__(self, data):
        self._zovo = Zovo(data, check_markers=False)
        self._raw = _marker_list(data) if self._zovo.warped else []
        if self._zovo.warped and len(self._raw) < 2:
            raise BadRequest("A warped clip needs at least two warp markers")

    def step(self, deadline):
        """The checked Zovo once every marker passed, else None. Raises BadRequest."""
        markers = self._zovo.markers
        while not _check_markers(self._raw, markers, self.SLICE):
            if time.monotonic() >= deadline:
                return None
        return self._zovo


class Zovo(object):
    """A checked "zovo" request."""

    def __init__(self, data, check_markers=True):
        self.path = _path(data)
        self.name = _name(data, self.path)
        warped = data.get("warped", True)
        if not isinstance(warped, bool):
            raise BadRequest("`warped` must be true or false")
        self.warped = warped
        mode = data.get("zovo_mode", 4)
        if isinstance(mode, bool) or not isinstance(mode, int) or mode not in WARP_MODES:
            raise BadRequest("`zovo_mode` must be one of Live's warp modes")
        self.warp_mode = mode
        self.markers = Markers()
        if warped and check_markers:
            raw = _marker_list(data)
            _check_markers(raw, self.markers, len(raw))
            if len(self.markers) < 2:
                raise BadRequest("A warped clip needs at least two warp markers")
        self.start_beat = _number(data, "start_beat", -LAST_BEAT, LAST_BEAT, 0.0)
        self.end_beat = _number(data, "end_beat", -LAST_BEAT, LAST_BEAT, 0.0)
        if warped and self.end_beat <= self.start_beat:
            raise BadRequest("`end_beat` must lie after `start_beat`")
        self.bar_beat = _number(data, "bar_beat", 0.0, LAST_BEAT, 0.0)
        self.first_sound = _number(data, "first_sound", 0.0, MAX_SECONDS, 0.0)
        self.time_signature = _signature(data, "time_signature")
        self.set_signature = _signature(data, "set_signature")
        self.clip_on_one = warped and data.get("clip_start") == "one"
        self.to_selected = data.get("target") == "selected"
        self.speech_on_bar = (not warped) and data.get("speech_on_bar") is True

    def meter(self):
        """The clip's own meter as (numerator, denominator), or None for a clip that
        isn't warped."""
        if not self.warped:
            return None
        numerator, denominator = self.time_signature or (4, 4)
        return numerator, denominator
