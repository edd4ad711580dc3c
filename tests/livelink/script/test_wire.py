"""The request line read a bounded piece at a time: the same objects and the same
refusals as reading it at once."""
import json

import pytest

from conftest import in_steps, script_module

wire = script_module("wire")


def piecewise(raw):
    """Parses one token (or one run of markers) a step."""
    parser = wire.LineParser(raw)
    _done, steps = in_steps(parser.step)
    return parser.value, steps


LINES = [
    b'{"cmd": "hello"}',
    b' \t{"a": [], "b": {}, "c": [[]], "d": [1, [2, [3]]], "e": "x\\"]y", "f": null, "g": true} ',
    b'{"markers": [[0.5, 0], [1.0, 1], [1.5, 2]], "name": "A \\u00e9 [b]"}',
    b'{"markers": [["]", 1], [2, 3]], "x": [[1, 2]]}',
    b'{"a": 1, "a": 2}',
    b'{"n": -0.0, "m": 1e5, "k": 12345678901234567890}',
]


def as_json(value):
    """The value with the markers' tuples as the lists JSON has."""
    return json.loads(json.dumps(value))


@pytest.mark.parametrize("raw", LINES)
def test_pieces_give_what_json_gives(raw):
    value, _steps = piecewise(raw)
    assert as_json(value) == json.loads(raw)


@pytest.mark.parametrize("raw, says", [
    (b'{"a": 1} x', "isn't JSON"),
    (b'{"a": 1}{"b": 2}', "isn't JSON"),
    (b'{"a": [1, 2}', "isn't JSON"),
    (b'{"a" 1}', "isn't JSON"),
    (b'{a: 1}', "isn't JSON"),
    (b'{"a": 1,}', "isn't JSON"),
    (b'[1, 2]', "object"),
    (b'"text"', "object"),
    (b'', "isn't JSON"),
    (b'{"a": NaN}', "finite"),
    (b'{"a": [[1, Infinity]]}', "finite"),
    (b'{"a": "\x01"}', "isn't JSON"),
    (b'\xff{}', "UTF-8"),
    (b'[' * 100 + b']' * 100, "isn't JSON"),
    (b'{"a": [' + b'[1,2],' * 10000 + b'[1, "x]', "isn't JSON"),
])
def test_pieces_refuse_what_json_refuses(raw, says):
    with pytest.raises(wire.BadRequest) as e:
        piecewise(raw)
    assert says in str(e.value)


def test_seventy_thousand_markers_take_many_small_steps():
    markers = [[i + 1, 2 * i] for i in range(70000)]
    raw = json.dumps({"cmd": "zovo", "markers": markers}, separators=(",", ":")).encode()
    assert len(raw) < wire.MAX_LINE
    value, steps = piecewise(raw)
    assert as_json(value)["markers"] == markers
    # Runs of markers of at most BULK_CHARS each: the line never goes through in one piece.
    assert steps >= len(raw) // wire.BULK_CHARS

    request, rounds = in_steps(wire.ZovoCheck(dict(value, path=__file__, start_beat=-2.0, end_beat=140000.0)).step)
    assert len(request.markers) == len(markers)
    assert rounds >= len(markers) // wire.ZovoCheck.SLICE
