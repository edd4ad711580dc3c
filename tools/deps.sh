#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 machine. Safe to run again:
# each step checks first and does nothing when its result is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build-deps"
mkdir -p "$deps"
say() { printf '[deps] %s\n' "$*"; }

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

packages=(
  pkg-config ca-certificates
  juce-modules-source
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxext-dev libcurl4-openssl-dev
  libflac-dev libvorbis-dev libogg-dev
  librubberband-dev libopusfile-dev libfftw3-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  python3 python3-onnx python3-numpy python3-mido python3-pytest
  mma fluidsynth fluid-soundfont-gm
  xvfb xauth x11-utils googletest libgtest-dev desktop-file-utils
  fonts-noto-cjk fonts-league-spartan
  espeak-ng locales
)
missing=()
# Tools may come from elsewhere (a Node.js not from Debian, say): only a missing command
# brings in its package.
for c in g++:g++ make:make cmake:cmake git:git python3:python3 npm:npm; do
  command -v "${c%%:*}" >/dev/null 2>&1 || missing+=("${c#*:}")
done
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  say "Debian packages present"
fi

# The tests that prove numbers ignore the process locale need a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  say "adding the de_DE.UTF-8 locale for the tests"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# JUCE is pinned: a different version changes APIs and the CMake package name.
juce_ver=$(dpkg-query -W -f='${Version}' juce-modules-source)
case "$juce_ver" in
  7.0.5*) say "JUCE $juce_ver" ;;
  *) echo "[deps] JUCE 7.0.5 is required, found $juce_ver" >&2; exit 1 ;;
esac

# ONNX Runtime 1.23.2: the library from the npm package (its install scripts never run).
ort="$deps/onnxruntime"
if [ ! -f "$ort/lib/libonnxruntime.so.1" ]; then
  say "fetching ONNX Runtime 1.23.2 library from npm"
  tmp=$(mktemp -d)
  # The system's trust store, so a machine whose registry traffic passes a local CA works.
  ca=(); [ -f /etc/ssl/certs/ca-certificates.crt ] && ca=(--cafile /etc/ssl/certs/ca-certificates.crt)
  (cd "$tmp" && npm pack --silent "${ca[@]}" onnxruntime-node@1.23.2 >/dev/null)
  mkdir -p "$ort/lib"
  tar -xzf "$tmp"/onnxruntime-node-1.23.2.tgz -C "$tmp" package/bin/napi-v6/linux/x64/libonnxruntime.so.1
  install -m 0644 "$tmp/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$ort/lib/libonnxruntime.so.1"
  ln -sf libonnxruntime.so.1 "$ort/lib/libonnxruntime.so"
  rm -rf "$tmp"
else
  say "ONNX Runtime library present"
fi

# Its headers from Debian 13's package, through an apt configuration of our own so the
# machine's sources never name trixie.
if [ ! -f "$ort/include/onnxruntime_cxx_api.h" ]; then
  say "fetching ONNX Runtime headers (Debian 13 libonnxruntime-dev) with a private apt configuration"
  a="$deps/apt-trixie"
  mkdir -p "$a/lists/partial" "$a/cache/archives/partial" "$a/etc/preferences.d" "$a/etc/apt.conf.d"
  echo "deb http://deb.debian.org/debian trixie main" > "$a/sources.list"
  : > "$a/status"
  sandbox=(); [ "$(id -u)" = 0 ] && sandbox=(-o "APT::Sandbox::User=root")
  opts=("${sandbox[@]}" -o "Dir::Etc::SourceList=$a/sources.list" -o "Dir::Etc::SourceParts=-"
        -o "Dir::Etc::Parts=$a/etc/apt.conf.d" -o "Dir::Etc::PreferencesParts=$a/etc/preferences.d"
        -o "Dir::State::Lists=$a/lists" -o "Dir::State::status=$a/status"
        -o "Dir::Cache=$a/cache" -o "APT::Architecture=amd64" -o "Debug::NoLocking=1")
  apt-get "${opts[@]}" -qq update
  (cd "$a" && rm -f libonnxruntime-dev_*.deb && apt-get "${opts[@]}" -qq download libonnxruntime-dev)
  x=$(mktemp -d)
  dpkg-deb -x "$a"/libonnxruntime-dev_*.deb "$x"
  mkdir -p "$ort/include"
  hdr=$(dirname "$(find "$x" -name onnxruntime_cxx_api.h | head -n 1)")
  cp -r "$hdr"/. "$ort/include/"
  rm -rf "$x"
else
  say "ONNX Runtime headers present"
fi
say "done"
