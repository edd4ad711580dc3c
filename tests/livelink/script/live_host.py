"""Runs an installed Tactora script the way Live does, over the fake Live, for the
program's end-to-end tests: the Remote Scripts folder goes on sys.path, the folder
"Tactora" is imported as a package, create_instance gets a c_instance, and
update_display is called every few milliseconds. After every tick that changed the
fake set, its state is written (whole, by rename) to the --out file.

usage: live_host.py --scripts DIR --port N --world WORLD.json --out STATE.json [--seconds S]

WORLD.json: {"meters": [[0, 4, 4]], "tracks": [{"name": "Drums", "kind": "audio"}],
             "selected": 0, "view": "Arranger", "song_time": 0.0, "tempo": 120.0,
             "quirks": ["leftover_marker", ...], or "all", or "workable" (all that the
             script can work around)}
"""
import argparse
import importlib
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def build_world(Live, described):
    quirks = described.get("quirks", [])
    if quirks in ("all", "workable"):
        quirks = [q for q in Live.QUIRKS if quirks == "all" or q not in Live.REPORTED]
    world = Live.World(quirks=quirks)
    world.meters = [tuple(m) for m in described.get("meters", [[0.0, 4, 4]])]
    for t in described.get("tracks", [{"name": "Drums"}]):
        world.add_track(t["name"], t.get("kind", "audio"), t.get("frozen", False))
    selected = described.get("selected", 0)
    world.song.view.selected_track = world.tracks[selected] if selected is not None else None
    world.application.view.focused_document_view = described.get("view", "Arranger")
    world.song.current_song_time = float(described.get("song_time", 0.0))
    world.song.tempo = float(described.get("tempo", 120.0))
    world.song.is_playing = bool(described.get("playing", False))
    return world


def write_state(world, c_instance, out):
    state = world.snapshot()
    state["log"] = c_instance.log
    tmp = out + ".tmp"
    with open(tmp, "w") as f:
        json.dump(state, f)
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--world", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--seconds", type=float, default=120.0)
    args = parser.parse_args()

    sys.path.insert(0, HERE)
    import Live  # the fake

    with open(args.world) as f:
        world = build_world(Live, json.load(f))

    sys.path.insert(0, args.scripts)
    package = importlib.import_module("Tactora")
    importlib.import_module("Tactora.surface").LISTEN_PORT = args.port
    c_instance = Live.FakeCInstance(world)
    surface = package.create_instance(c_instance)

    written = -1
    end = time.monotonic() + args.seconds
    try:
        while time.monotonic() < end:
            world.advance()
            surface.update_display()
            if world.revision != written:
                written = world.revision
                write_state(world, c_instance, args.out)
            time.sleep(0.005)
    finally:
        surface.disconnect()


if __name__ == "__main__":
    main()
