"""Composed songs shipped by Debian packages, gathered as MIDI files or LMMS projects.

Each source yields (name, kind, data): kind "midi" with the file's bytes, or "lmms" with
a project's XML text. Songs whose bytes repeat within a source are kept once.
"""
import glob
import gzip
import hashlib
import os
import struct
import subprocess
import tempfile
import zlib

# freedoom is never trained on: it is the composed held-out set.
TRAIN_SOURCES = ("simutrans", "freedink", "pianobooster", "abcmidi", "musescore", "lmms")
HELD_OUT_SOURCES = ("freedoom",)
# The composed validation songs, by name: when every twentieth song in order was taken, a
# song the labels newly left out moved every later one, and earlier models had trained on
# songs that later became validation songs.
VALIDATION_SONGS = frozenset({
    "simutrans/01-Simutrans-Main-Theme", "simutrans/21-Dusty-Eyes", "simutrans/41-Libertador",
    "pianobooster/01-StartWithMiddleC", "abcmidi/demo2", "lmms/CapDan-ReggaetonTry", "lmms/Skiessi-222"})
PACKAGES = {"simutrans": "simutrans-data", "freedink": "freedink-data", "pianobooster": "pianobooster",
            "abcmidi": "abcmidi", "musescore": "musescore3-common", "lmms": "lmms-common", "freedoom": "freedoom"}


def package_files(package, *endings):
    r = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
    return sorted(p for p in r.stdout.splitlines() if p.lower().endswith(endings) and os.path.isfile(p))


def wad_music(data):
    """(lump name, bytes) of every MIDI lump of a Doom WAD."""
    if data[:4] not in (b"IWAD", b"PWAD"):
        raise ValueError("not a WAD file")
    count, table = struct.unpack_from("<ii", data, 4)
    out = []
    for i in range(count):
        pos, size, name = struct.unpack_from("<ii8s", data, table + 16 * i)
        lump = data[pos:pos + size]
        if lump[:4] == b"MThd":
            out.append((name.rstrip(b"\0").decode("ascii", "replace"), lump))
    return out


def _midi_files(package, suffixes=(".mid", ".midi", ".mid.gz")):
    for p in package_files(package, *suffixes):
        with open(p, "rb") as fh:
            data = fh.read()
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
        base = os.path.basename(p)
        yield base[:base.lower().index(".mid")], "midi", data


def _freedoom():
    for wad in package_files("freedoom", ".wad"):
        with open(wad, "rb") as fh:
            data = fh.read()
        tag = os.path.basename(wad)[:-4]
        for name, lump in wad_music(data):
            yield f"{tag}-{name}", "midi", lump


def _abcmidi():
    with tempfile.TemporaryDirectory() as tmp:
        for p in package_files("abcmidi", ".abc"):
            base = os.path.basename(p)[:-4]
            with open(p, "rb") as src, open(os.path.join(tmp, base + ".abc"), "wb") as dst:
                dst.write(src.read())
            # abc2midi writes one file per tune, numbered by the tune's X: field.
            subprocess.run(["abc2midi", base + ".abc"], cwd=tmp, capture_output=True, timeout=120)
        for m in sorted(glob.glob(os.path.join(tmp, "*.mid"))):
            with open(m, "rb") as fh:
                yield os.path.basename(m)[:-4], "midi", fh.read()


def _musescore():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory() as tmp:
        for p in package_files("musescore3-common", ".mscz", ".mscx"):
            if "/demos/" not in p:
                continue  # the templates hold empty staves
            out = os.path.join(tmp, os.path.basename(p).rsplit(".", 1)[0] + ".mid")
            r = subprocess.run(["mscore3", "-o", out, p], capture_output=True, env=env, timeout=300)
            if r.returncode == 0 and os.path.exists(out):
                with open(out, "rb") as fh:
                    yield os.path.basename(out)[:-4], "midi", fh.read()


def lmms_xml(path):
    with open(path, "rb") as fh:
        data = fh.read()
    if path.endswith(".mmpz"):
        data = zlib.decompress(data[4:])  # Qt's qCompress: a 4-byte length, then zlib
    return data.decode("utf-8")


def _lmms():
    for p in package_files("lmms-common", ".mmp", ".mmpz"):
        if "/tutorials/" in p:
            continue  # exercises, not songs
        yield os.path.basename(p).rsplit(".", 1)[0], "lmms", lmms_xml(p)


GATHER = {"simutrans": lambda: _midi_files("simutrans-data"), "freedink": lambda: _midi_files("freedink-data"),
          "pianobooster": lambda: _midi_files("pianobooster"), "abcmidi": _abcmidi, "musescore": _musescore,
          "lmms": _lmms, "freedoom": _freedoom}


def gather(source):
    """[(name, kind, data)] of one source, each distinct song once."""
    seen, out = set(), []
    for name, kind, data in GATHER[source]():
        key = hashlib.sha1(data if isinstance(data, bytes) else data.encode()).hexdigest()
        if key not in seen:
            seen.add(key)
            out.append((name, kind, data))
    return out
