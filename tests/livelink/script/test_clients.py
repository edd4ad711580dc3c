"""Clients that misbehave: the script answers what it can, drops what it must, never
waits on one of them, and keeps serving."""
import json
import os
import socket
import sys
import time

import pytest

from conftest import zovo


def hello_works(script):
    return script.ask({"cmd": "hello"})["ok"] is True


def _deep(path):
    return b"[" * 200000 + b"\n"


def _line(obj):
    return lambda path: (json.dumps(obj(path)) + "\n").encode()


@pytest.mark.parametrize("request_bytes, says", [
    (lambda p: b"hello there\n", "isn't JSON"),
    (lambda p: b'{"cmd": "hel\xff\xfelo"}\n', "UTF-8"),
    (_deep, "isn't JSON"),
    (lambda p: b'{"cmd": "zovo", "start_beat": NaN}\n', "finite"),
    (lambda p: b'{"cmd": "zovo", "start_beat": 1e999}\n', "finite"),
    (lambda p: b'{"cmd": "hello", "n": 1' + b"0" * 5000 + b"}\n", "too long"),
    (lambda p: b"[1, 2]\n", "object"),
    (_line(lambda p: {"cmd": "dance"}), "Unknown command"),
    (_line(lambda p: zovo("Song.wav")), "absolute"),
    (_line(lambda p: zovo(p + ".missing")), "isn't there"),
    (_line(lambda p: zovo(os.path.dirname(p))), "regular file"),
    (_line(lambda p: zovo(p, markers=[[0, 0], [1, 2], [1, 3]])), "rise"),
    (_line(lambda p: zovo(p, markers=[[0, 0], [1, 2], [2, 1]])), "rise"),
    (_line(lambda p: zovo(p, markers=[[0, 0]])), "at least two"),
    (_line(lambda p: zovo(p, markers=[[0, 0]] * 100001)), "Too many"),
    (_line(lambda p: zovo(p, zovo_mode=5)), "warp modes"),
    (_line(lambda p: zovo(p, time_signature=[3.0, 4])), "time_signature"),
    (_line(lambda p: zovo(p, set_signature=[4, 3])), "set_signature"),
    (_line(lambda p: zovo(p, bar_beat=-4)), "bar_beat"),
    (_line(lambda p: zovo(p, warped="yes")), "warped"),
])
def test_bad_requests_get_a_short_error_and_the_script_goes_on(script, world, audio, request_bytes, says):
    answer = script.ask(request_bytes(audio))
    assert answer["ok"] is False
    assert says in answer["error"]
    assert len(answer["error"]) <= 200
    assert len(world.tracks) == 1
    assert hello_works(script)


def test_a_fifo_is_never_handed_to_live(script, world, tmp_path):
    fifo = str(tmp_path / "Song.wav")
    os.mkfifo(fifo)
    answer = script.ask(zovo(fifo))
    assert answer["ok"] is False and "regular file" in answer["error"]


def test_a_name_loses_control_characters_and_is_capped(script, world, audio):
    script.ask(zovo(audio, name="Bad\x1b[31m\nName\u2028" + "x" * 500))
    name = world.tracks[1].name
    assert name.startswith("Bad[31m Name")
    assert not any(ord(c) < 0x20 or c == "\u2028" for c in name)
    assert len(name) <= 120


def test_an_exception_inside_live_is_an_error_answer(script, world, audio, monkeypatch):
    def broken(self, index):
        raise RuntimeError("boom\n" + "x" * 1000)
    monkeypatch.setattr(type(world.song), "create_audio_track", broken)
    answer = script.ask(zovo(audio))
    assert answer["ok"] is False and answer["error"].startswith("Live refused: ")
    assert "\n" not in answer["error"] and len(answer["error"]) <= 200
    assert hello_works(script)


def test_more_than_a_mebibyte_without_a_line_feed_is_refused(script):
    sock = script.connect()
    line = script.exchange(sock, b"x" * (1048576 + 1))
    sock.close()
    assert "longer than 1 MiB" in json.loads(line)["error"]
    assert hello_works(script)


def test_a_client_that_closes_its_side_without_a_line_feed_is_answered(script):
    sock = script.connect()
    line = script.exchange(sock, b'{"cmd": "hello"}', shut=True)
    sock.close()
    assert json.loads(line)["ok"] is True


def test_a_slow_client_is_dropped_at_its_deadline(script, monkeypatch):
    monkeypatch.setattr(sys.modules["Tactora.server"], "LINE_SECONDS", 0.3)
    slow = script.connect()
    end = time.monotonic() + 2.0
    dropped = False
    while time.monotonic() < end and not dropped:
        try:
            slow.send(b" ")
        except (BrokenPipeError, ConnectionResetError):
            dropped = True
        script.tick()
        try:
            dropped = dropped or slow.recv(100) == b""
        except BlockingIOError:
            pass
        except ConnectionResetError:
            dropped = True
        time.sleep(0.01)
    slow.close()
    assert dropped
    assert hello_works(script)


def _closed(sock, seconds=2.0):
    sock.setblocking(True)
    sock.settimeout(seconds)
    try:
        return sock.recv(10) == b""
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def test_idle_connections_never_keep_a_send_out(script, world, audio):
    """Clients that each send one byte and wait take every place the script has; each
    newcomer takes the place of the one that has waited longest, so the program still
    gets through, and the idle ones go."""
    cap = sys.modules["Tactora.server"].MAX_CONNECTIONS
    idle = []
    for _ in range(cap * 2):
        s = script.connect()
        s.send(b"{")
        idle.append(s)
        script.tick()
    assert hello_works(script)
    assert script.ask(zovo(audio))["ok"] is True
    assert len(world.tracks[1].arrangement_clips) == 1
    # The first ones gave their places to those after them.
    assert _closed(idle[0])
    for s in idle:
        s.close()


def test_every_idle_connection_is_dropped_at_its_line_deadline(script, monkeypatch):
    monkeypatch.setattr(sys.modules["Tactora.server"], "LINE_SECONDS", 0.2)
    idle = [script.connect() for _ in range(3)]
    for s in idle:
        s.send(b'{"cmd": "hel')
    end = time.monotonic() + 1.0
    while time.monotonic() < end:
        script.tick()
        time.sleep(0.01)
    assert script.surface._server.open_connections() == 0
    assert all(_closed(s) for s in idle)
    for s in idle:
        s.close()


def test_a_newcomer_is_closed_only_when_every_place_is_at_work(script, world, audio, monkeypatch):
    monkeypatch.setattr(sys.modules["Tactora.server"], "MAX_CONNECTIONS", 1)
    monkeypatch.setattr(sys.modules["Tactora.surface"], "JOB_SLICE", 0.0)  # one step per tick
    busy = script.connect()
    busy.sendall((json.dumps(zovo(audio, markers=[[0.5 + 0.25 * i, float(i)] for i in range(500)],
                                  end_beat=500.0)) + "\n").encode())
    script.tick(2)
    extra = script.connect()
    script.tick(2)
    assert _closed(extra)
    line = script.exchange(busy)
    assert json.loads(line)["ok"] is True
    for s in (busy, extra):
        s.close()


def test_a_client_that_leaves_during_a_send_costs_nothing(script, world, audio):
    sock = script.connect()
    sock.sendall((json.dumps(zovo(audio)) + "\n").encode())
    script.tick()
    sock.close()
    script.tick(5)
    assert len(world.tracks[1].arrangement_clips) == 1
    assert hello_works(script)


def test_update_display_never_waits_on_a_client(script, world, audio):
    silent = script.connect()
    half = script.connect()
    half.send(b'{"cmd": "hel')
    deaf = script.connect()
    deaf.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
    deaf.send((json.dumps(zovo(audio)) + "\n").encode())
    longest = 0.0
    for _ in range(50):
        start = time.monotonic()
        script.tick()
        longest = max(longest, time.monotonic() - start)
    # Every socket the script holds is non-blocking; a blocking call would hang here.
    server = script.surface._server
    assert all(c.sock.gettimeout() == 0.0 for c in server._connections)
    assert longest < 0.5
    for s in (silent, half, deaf):
        s.close()
