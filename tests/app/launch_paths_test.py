#!/usr/bin/env python3
"""The real application started as a file manager or a terminal starts it, all under one X
display: with a folder, then with three files, each fills the batch window ("Tactora Batch"
appears, every file is read, and a quit request asks about the batch's tracks); a second
launch with a folder hands it to the running window, whose batch then fills; a path that
names nothing is no reason to fail; --help answers without a window.

Usage (under xvfb-run): launch_paths_test.py PATH/TO/Tactora"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from single_instance_test import socket_in, wait_for, write_groove  # noqa: E402


def window_names():
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return [line.split('"')[1] for line in out.splitlines() if line.count('"') >= 2]


def has_window(name):
    return name in window_names()


def unread(paths):
    """Marks the files as not read since written: a read then moves their access time."""
    for p in paths:
        os.utime(p, (0, os.stat(p).st_mtime))


def read(paths):
    return all(os.stat(p).st_atime > 0 for p in paths)


def grooves(folder, count):
    os.mkdir(folder)
    paths = []
    for i in range(count):
        path = os.path.join(folder, f"groove {i + 1}.wav")
        write_groove(path, seconds=6.0, bpm=110.0 + 5 * i)
        paths.append(path)
    return paths


def batch_holds(app, tracks):
    """The batch window shows, every track was read, and quitting asks about the batch."""
    assert wait_for(lambda: has_window("Tactora Batch"), 30), f"no batch window: {window_names()}"
    assert wait_for(lambda: read(tracks), 60), "the batch did not read every track"
    app.send_signal(signal.SIGTERM)
    assert wait_for(lambda: has_window("Quit Tactora?"), 30), f"quitting did not ask about the batch: {window_names()}"


def stop(app):
    app.kill()
    app.wait(timeout=30)


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="tactora-launch-") as tmp:
        probe = os.path.join(tmp, "probe")
        with open(probe, "w") as f:
            f.write("x")
        unread([probe])
        open(probe).read()
        if not read([probe]):
            print("launch paths: this file system keeps no access times; skipped")
            return

        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(tmp, "config"), HOME=tmp)
        folder = grooves(os.path.join(tmp, "folder"), 3)
        loose = grooves(os.path.join(tmp, "loose"), 3)
        handed = grooves(os.path.join(tmp, "handed"), 3)

        help_env = {k: v for k, v in env.items() if k != "DISPLAY"}
        answer = subprocess.run([binary, "--help"], env=help_env, capture_output=True, text=True, timeout=30)
        assert answer.returncode == 0 and answer.stdout.startswith("Usage: Tactora"), answer

        # A folder, named relative to the launch's folder.
        unread(folder)
        app = subprocess.Popen([binary, "folder"], env=env, cwd=tmp)
        try:
            batch_holds(app, folder)
        finally:
            stop(app)

        # Three files, and a path that names nothing.
        unread(loose)
        app = subprocess.Popen([binary, *loose, os.path.join(tmp, "no such.wav")], env=env)
        try:
            batch_holds(app, loose)
        finally:
            stop(app)

        # A second launch with a folder: it hands the folder over and ends; the first fills
        # its batch.
        unread(handed)
        app = subprocess.Popen([binary], env=env)
        try:
            assert wait_for(lambda: socket_in(runtime), 30), "the first launch never listened"
            assert wait_for(lambda: has_window("Tactora"), 30), "no main window"
            second = subprocess.run([binary, "handed"], env=env, cwd=tmp, timeout=30)
            assert second.returncode == 0, f"the second launch ended with {second.returncode}"
            batch_holds(app, handed)
        finally:
            stop(app)
    print("launch paths: ok")


if __name__ == "__main__":
    main()
