"""The wire: one JSON object on one line each way, and what a request may hold.

Any local process can connect, so nothing a request says is trusted: the line is
decoded once, parsed with bounded numbers, and every member is checked before the
request reaches Live. A request that fails a check is answered with `ok` false and a
short `error`, which the program shows after "Live: ".
"""
import json
import math
import os
import stat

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


def parse_line(raw):
    """The request object from the bytes before the line feed."""
    try:
        text = bytes(raw).decode("utf-8")
    except UnicodeDecodeError:
        raise BadRequest("The request isn't UTF-8 text")
    try:
        data = json.loads(text, parse_int=_whole, parse_float=_decimal, parse_constant=_constant)
    except BadRequest:
        raise
    except (ValueError, RecursionError):
        raise BadRequest("The request isn't JSON")
    if not isinstance(data, dict):
        raise BadRequest("The request isn't a JSON object")
    return data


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


def _markers(data):
    value = data.get("markers", [])
    if not isinstance(value, list):
        raise BadRequest("`markers` must be a list")
    if len(value) > MAX_MARKERS:
        raise BadRequest("Too many warp markers (at most %d)" % MAX_MARKERS)
    markers = []
    for pair in value:
        if not isinstance(pair, list) or len(pair) != 2:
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
    return markers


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


class Zovo(object):
    """A checked "zovo" request."""

    def __init__(self, data):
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
        self.markers = _markers(data) if warped else []
        if warped and len(self.markers) < 2:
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
