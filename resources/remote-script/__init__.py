"""Tactora's control surface for Ableton Live: puts tracks sent by Tactora into the
open Live Set. Choose "Tactora" under Settings > Link, Tempo & MIDI > Control Surface.
It listens on 127.0.0.1:9927 only."""
VERSION = "1.1.0"

from .surface import TactoraSurface


def create_instance(c_instance):
    return TactoraSurface(c_instance, VERSION)
