"""A stand-in for Live's control-surface framework, for the script's tests: only what the
Tactora surface leans on, written from the framework's documented behaviour."""
